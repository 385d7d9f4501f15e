#include "shell/context.h"

#include "shell/asset_hash.h"

#include <QRegularExpression>
#include <brotli/decode.h>
#include <cstring>

namespace shell {

const AssetEntry* AssetTable::find(const QString& path) const {
    if (!data_ || data_->slot_count == 0) return nullptr;
    QByteArray key = path.toUtf8();
    if (!key.startsWith('/')) key.prepend('/');
    const std::size_t slot =
        asset_path_hash(data_->seed, key.constData(), static_cast<std::size_t>(key.size())) % data_->slot_count;
    const int index = data_->slots[slot];
    if (index < 0) return nullptr;
    const AssetEntry& e = data_->entries[index];
    if (std::strlen(e.path) != static_cast<std::size_t>(key.size()) || std::memcmp(e.path, key.constData(), key.size()) != 0)
        return nullptr;
    return &e;
}

std::optional<QByteArray> AssetTable::get(const QString& path) const {
    const AssetEntry* e = find(path);
    if (!e) return std::nullopt;
    QByteArray out(static_cast<qsizetype>(e->unpacked_size), '\0');
    std::size_t size = e->unpacked_size;
    if (BrotliDecoderDecompress(e->size, e->data, &size, reinterpret_cast<uint8_t*>(out.data())) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != e->unpacked_size)
        return std::nullopt;
    return out;
}

QStringList AssetTable::script_hashes() const {
    QStringList out;
    if (!data_) return out;
    for (std::size_t i = 0; i < data_->script_hash_count; ++i) out << QString::fromLatin1(data_->script_hashes[i]);
    return out;
}

PermissionTable::PermissionTable(const PermissionEntry* entries, std::size_t count) : entries_(entries), count_(count) {}

std::vector<CommandGrant> PermissionTable::grants(const QString& key) const {
    const QByteArray k = key.toUtf8();
    for (std::size_t i = 0; i < count_; ++i) {
        if (k == entries_[i].key) {
            std::vector<CommandGrant> out(static_cast<std::size_t>(entries_[i].grant_count));
            for (auto& g : out) g.windows = QStringList{QStringLiteral("*")};
            return out;
        }
    }
    return {};
}

namespace {
// Window patterns: "*" stands for any run of characters, all else literal.
bool pattern_matches(const QString& pattern, const QString& label) {
    QString re;
    for (const QString& piece : pattern.split(QLatin1Char('*'))) {
        if (!re.isEmpty() || pattern.startsWith(QLatin1Char('*'))) re += QStringLiteral(".*");
        re += QRegularExpression::escape(piece);
    }
    if (pattern == QLatin1String("*")) return true;
    return QRegularExpression(QRegularExpression::anchoredPattern(re)).match(label).hasMatch();
}
}  // namespace

bool PermissionTable::allows(const QString& key, const QString& window_label, bool local_page) const {
    for (const auto& grant : grants(key)) {
        if (grant.local_only && !local_page) continue;
        for (const auto& pattern : grant.windows)
            if (pattern_matches(pattern, window_label)) return true;
    }
    return false;
}

}  // namespace shell
