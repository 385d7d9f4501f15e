#include "shell/call.h"

#include <atomic>

namespace shell {

void Call::finish(const Result& r) const {
    if (sink) sink->deliver(r);
}

namespace {
class FunctionSink final : public ReplySink {
public:
    explicit FunctionSink(std::function<void(const Result&)> fn) : fn_(std::move(fn)) {}
    void deliver(const Result& r) override {
        if (done_.exchange(true)) return;  // one answer per call
        fn_(r);
    }

private:
    std::function<void(const Result&)> fn_;
    std::atomic<bool> done_{false};
};
}  // namespace

std::shared_ptr<ReplySink> make_sink(std::function<void(const Result&)> fn) {
    return std::make_shared<FunctionSink>(std::move(fn));
}

}  // namespace shell
