// The settings store driven as the page drives it: handles, keys, the file
// on disk, atomic saves, unreadable files kept aside, and refused names.

#include "shell/services/store_service.h"

#include <gtest/gtest.h>

#include "support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>


using shell::Result;
using shell::StoreService;

namespace {

using Reply = testing_support::ServiceReply;

Reply send(StoreService& store, const QString& word, const QJsonObject& args) {
    return testing_support::call_service(store, word, args);
}

// A call expected to succeed: its value.
QJsonValue ok(StoreService& store, const QString& word, const QJsonObject& args) {
    const Reply r = send(store, word, args);
    EXPECT_TRUE(r.handled) << word.toStdString();
    EXPECT_EQ(r.answers, 1) << word.toStdString();
    EXPECT_TRUE(r.result.ok) << word.toStdString() << ": " << r.result.error.toStdString();
    return r.result.value;
}

// A call expected to fail: its error text.
QString failure(StoreService& store, const QString& word, const QJsonObject& args) {
    const Reply r = send(store, word, args);
    EXPECT_TRUE(r.handled) << word.toStdString();
    EXPECT_EQ(r.answers, 1) << word.toStdString();
    EXPECT_FALSE(r.result.ok) << word.toStdString() << " succeeded";
    return r.result.error;
}

double load(StoreService& store, const QString& path) {
    return ok(store, QStringLiteral("load"), {{"path", path}}).toDouble(-1);
}

QJsonValue get(StoreService& store, double rid, const QString& key) {
    return ok(store, QStringLiteral("get"), {{"rid", rid}, {"key", key}});
}

void set(StoreService& store, double rid, const QString& key, const QJsonValue& value) {
    ok(store, QStringLiteral("set"), {{"rid", rid}, {"key", key}, {"value", value}});
}

QJsonArray found(const QJsonValue& v) { return QJsonArray{v, true}; }
const QJsonArray kAbsent{QJsonValue::Null, false};

QByteArray read_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QStringList entries_of(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QJsonObject kSettings{
    {"provider", "openai"},
    {"apiKeys", QJsonObject{{"openai", "enc:abc"}, {"groq", QJsonValue::Null}}},
    {"soundEnabled", false},
};

class StoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString data_dir() const { return tmp.filePath(QStringLiteral("app.tolkiva.desktop")); }
    QString settings_path() const { return QDir(data_dir()).filePath(QStringLiteral("settings.json")); }
    QJsonObject saved() const { return QJsonDocument::fromJson(read_bytes(settings_path())).object(); }

    QTemporaryDir tmp;
};

TEST_F(StoreTest, SavedValuesComeBackInANewServiceFromAnIndentedObjectFile) {
    {
        StoreService store(data_dir());
        const double rid = load(store, QStringLiteral("settings.json"));
        set(store, rid, QStringLiteral("settings"), kSettings);
        set(store, rid, QStringLiteral("count"), 3);
        set(store, rid, QStringLiteral("count"), 4);  // a write replaces the value
        EXPECT_EQ(ok(store, QStringLiteral("save"), {{"rid", rid}}), QJsonValue::Null);
    }
    EXPECT_EQ(entries_of(data_dir()), QStringList{QStringLiteral("settings.json")}) << "no temporary file may remain";

    const QByteArray bytes = read_bytes(settings_path());
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    ASSERT_TRUE(doc.isObject()) << bytes.toStdString();
    EXPECT_EQ(doc.object(), (QJsonObject{{"settings", kSettings}, {"count", 4}}));
    EXPECT_TRUE(bytes.contains("\n    \"")) << "indented: " << bytes.toStdString();

    StoreService again(data_dir());
    const double rid = load(again, QStringLiteral("settings.json"));
    EXPECT_EQ(get(again, rid, QStringLiteral("settings")), found(kSettings));
    EXPECT_EQ(get(again, rid, QStringLiteral("count")), found(4));
    EXPECT_EQ(get(again, rid, QStringLiteral("missing")), kAbsent);
}

TEST_F(StoreTest, AMissingFileHoldsNothingAndIsCreatedOnlyBySave) {
    StoreService store(data_dir());
    const double rid = load(store, QStringLiteral("settings.json"));
    EXPECT_EQ(get(store, rid, QStringLiteral("settings")), kAbsent);
    EXPECT_EQ(ok(store, QStringLiteral("length"), {{"rid", rid}}), 0);
    set(store, rid, QStringLiteral("settings"), kSettings);
    EXPECT_FALSE(QFileInfo::exists(data_dir())) << "neither the file nor its directory before a save";

    ok(store, QStringLiteral("save"), {{"rid", rid}});
    EXPECT_EQ(saved(), (QJsonObject{{"settings", kSettings}}));
}

TEST_F(StoreTest, HandlesOfOneNameShareTheFileAndCloseIndependently) {
    StoreService store(data_dir());
    EXPECT_EQ(ok(store, QStringLiteral("get_store"), {{"path", "settings.json"}}), QJsonValue::Null);

    const double first = load(store, QStringLiteral("settings.json"));
    const double second = load(store, QStringLiteral("settings.json"));
    const double spelled = load(store, QStringLiteral("./sub/../settings.json"));
    const double other = load(store, QStringLiteral("other.json"));
    EXPECT_EQ(ok(store, QStringLiteral("get_store"), {{"path", "settings.json"}}).toDouble(-1), first);

    set(store, first, QStringLiteral("settings"), kSettings);
    EXPECT_EQ(get(store, second, QStringLiteral("settings")), found(kSettings));
    EXPECT_EQ(get(store, spelled, QStringLiteral("settings")), found(kSettings));
    EXPECT_EQ(get(store, other, QStringLiteral("settings")), kAbsent);

    // One page closing its handle leaves the others' handles working.
    EXPECT_TRUE(store.close_resource(first));
    EXPECT_FALSE(store.close_resource(first));
    EXPECT_EQ(get(store, second, QStringLiteral("settings")), found(kSettings));
    EXPECT_NE(ok(store, QStringLiteral("get_store"), {{"path", "settings.json"}}), QJsonValue::Null);

    EXPECT_EQ(failure(store, QStringLiteral("get"), {{"rid", first}, {"key", "settings"}}),
              QStringLiteral("store resource %1 not found").arg(first));
    EXPECT_EQ(failure(store, QStringLiteral("save"), {{"rid", 9999}}), QStringLiteral("store resource 9999 not found"));
}

TEST_F(StoreTest, KeyWordsReadAndChangeTheContents) {
    StoreService store(data_dir());
    const double rid = load(store, QStringLiteral("s.json"));
    set(store, rid, QStringLiteral("b"), 2);
    set(store, rid, QStringLiteral("a"), QJsonArray{1, "x"});
    set(store, rid, QStringLiteral("n"), QJsonValue::Null);  // a stored null is present

    const auto with_rid = [rid](QJsonObject o) {
        o.insert(QStringLiteral("rid"), rid);
        return o;
    };
    EXPECT_EQ(get(store, rid, QStringLiteral("n")), found(QJsonValue::Null));
    EXPECT_EQ(ok(store, QStringLiteral("has"), with_rid({{"key", "n"}})), true);
    EXPECT_EQ(ok(store, QStringLiteral("has"), with_rid({{"key", "zz"}})), false);
    EXPECT_EQ(ok(store, QStringLiteral("length"), with_rid({})), 3);

    const QJsonArray keys = ok(store, QStringLiteral("keys"), with_rid({})).toArray();
    const QJsonArray values = ok(store, QStringLiteral("values"), with_rid({})).toArray();
    const QJsonArray entries = ok(store, QStringLiteral("entries"), with_rid({})).toArray();
    ASSERT_EQ(keys.size(), 3);
    ASSERT_EQ(values.size(), 3);
    ASSERT_EQ(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i], (QJsonArray{keys[i], values[i]})) << "entry " << i;
        EXPECT_EQ(get(store, rid, keys[i].toString()), found(values[i]));
    }

    EXPECT_EQ(ok(store, QStringLiteral("delete"), with_rid({{"key", "b"}})), true);
    EXPECT_EQ(ok(store, QStringLiteral("delete"), with_rid({{"key", "b"}})), false);
    EXPECT_EQ(get(store, rid, QStringLiteral("b")), kAbsent);

    for (const char* emptying : {"clear", "reset"}) {
        set(store, rid, QStringLiteral("k"), 1);
        EXPECT_EQ(ok(store, QLatin1String(emptying), with_rid({})), QJsonValue::Null);
        EXPECT_EQ(ok(store, QStringLiteral("length"), with_rid({})), 0) << emptying;
    }
}

TEST_F(StoreTest, ReloadReplacesMemoryWithWhatIsOnDisk) {
    StoreService store(data_dir());
    const double rid = load(store, QStringLiteral("settings.json"));
    set(store, rid, QStringLiteral("unsaved"), true);
    ok(store, QStringLiteral("reload"), {{"rid", rid}});
    EXPECT_EQ(ok(store, QStringLiteral("length"), {{"rid", rid}}), 0) << "nothing on disk yet";

    StoreService writer(data_dir());
    const double w = load(writer, QStringLiteral("settings.json"));
    set(writer, w, QStringLiteral("settings"), kSettings);
    ok(writer, QStringLiteral("save"), {{"rid", w}});

    EXPECT_EQ(get(store, rid, QStringLiteral("settings")), kAbsent) << "memory until reloaded";
    ok(store, QStringLiteral("reload"), {{"rid", rid}});
    EXPECT_EQ(get(store, rid, QStringLiteral("settings")), found(kSettings));
}

TEST_F(StoreTest, AFailedSaveIsReportedAndLeavesWhatWasThere) {
    ASSERT_TRUE(QDir().mkpath(data_dir()));
    const QByteArray previous = "{\n    \"settings\": {\"provider\": \"groq\"}\n}\n";
    write_bytes(settings_path(), previous);

    StoreService store(data_dir());
    const double rid = load(store, QStringLiteral("settings.json"));
    const double nested = load(store, QStringLiteral("sub/settings.json"));
    const double moved = load(store, QStringLiteral("moved.json"));

    // The disk fills up mid-write: the size limit makes the write fail the
    // way a full disk does (also for root, who ignores permissions).
    set(store, rid, QStringLiteral("settings"), QString(256 * 1024, QLatin1Char('x')));
    {
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        rlimit small = old_limit;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Reply r = send(store, QStringLiteral("save"), {{"rid", rid}});
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(r.answers, 1);
        EXPECT_FALSE(r.result.ok);
        EXPECT_TRUE(r.result.error.startsWith(QStringLiteral("cannot save store file `settings.json`: ")))
            << r.result.error.toStdString();
    }
    EXPECT_EQ(read_bytes(settings_path()), previous);
    EXPECT_EQ(entries_of(data_dir()), QStringList{QStringLiteral("settings.json")}) << "no temporary file may remain";

    // A file where the directory should be.
    write_bytes(QDir(data_dir()).filePath(QStringLiteral("sub")), "not a directory");
    EXPECT_TRUE(failure(store, QStringLiteral("save"), {{"rid", nested}})
                    .startsWith(QStringLiteral("cannot save store file `sub/settings.json`: ")));
    EXPECT_EQ(read_bytes(QDir(data_dir()).filePath(QStringLiteral("sub"))), "not a directory");

    // A directory where the file should be.
    ASSERT_TRUE(QDir(data_dir()).mkpath(QStringLiteral("moved.json/inner")));
    EXPECT_TRUE(failure(store, QStringLiteral("save"), {{"rid", moved}})
                    .startsWith(QStringLiteral("cannot save store file `moved.json`: ")));
    EXPECT_TRUE(QFileInfo::exists(QDir(data_dir()).filePath(QStringLiteral("moved.json/inner"))));

    // And the handle still works once the trouble is gone.
    set(store, rid, QStringLiteral("settings"), kSettings);
    ok(store, QStringLiteral("save"), {{"rid", rid}});
    EXPECT_EQ(saved(), (QJsonObject{{"settings", kSettings}}));
}

TEST_F(StoreTest, ADirectoryInTheFilesPlaceFailsTheLoad) {
    ASSERT_TRUE(QDir().mkpath(settings_path()));
    StoreService store(data_dir());
    EXPECT_TRUE(failure(store, QStringLiteral("load"), {{"path", "settings.json"}})
                    .startsWith(QStringLiteral("cannot read store file `settings.json`: ")));
    EXPECT_EQ(ok(store, QStringLiteral("get_store"), {{"path", "settings.json"}}), QJsonValue::Null);
}

TEST_F(StoreTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    const QRegularExpression kept(QStringLiteral("^settings\\.json\\.unreadable-\\d{8}T\\d{6}Z(-\\d+)?$"));
    const QByteArray cases[] = {
        "{\"settings\": {\"apiKeys\": {\"openai\": \"sk-secret-1\"",  // cut off mid-write
        "[\"sk-secret-2\"]",                                          // JSON, but not an object
        "\"sk-secret-3\"",
        "",
    };
    ASSERT_TRUE(QDir().mkpath(data_dir()));
    QStringList kept_before;
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        write_bytes(settings_path(), bytes);
        StoreService store(data_dir());

        testing::internal::CaptureStderr();
        const double rid = load(store, QStringLiteral("settings.json"));
        const std::string warning = testing::internal::GetCapturedStderr();

        EXPECT_EQ(ok(store, QStringLiteral("length"), {{"rid", rid}}), 0);
        EXPECT_FALSE(QFileInfo::exists(settings_path()));
        QStringList kept_now = entries_of(data_dir()).filter(kept);
        ASSERT_EQ(kept_now.size(), kept_before.size() + 1) << "an earlier kept file is never overwritten";
        for (const QString& earlier : kept_before) kept_now.removeOne(earlier);
        const QString name = kept_now.value(0);
        EXPECT_EQ(read_bytes(QDir(data_dir()).filePath(name)), bytes);
        kept_before << name;

        EXPECT_NE(warning.find("settings.json"), std::string::npos) << warning;
        EXPECT_NE(warning.find(name.toStdString()), std::string::npos) << warning;
        EXPECT_EQ(warning.find("sk-secret"), std::string::npos) << "the content is never printed: " << warning;

        set(store, rid, QStringLiteral("settings"), kSettings);
        ok(store, QStringLiteral("save"), {{"rid", rid}});
        EXPECT_EQ(saved(), (QJsonObject{{"settings", kSettings}}));
    }
}

TEST_F(StoreTest, ReloadOfAnUnreadableFileKeepsItAsideToo) {
    StoreService store(data_dir());
    const double rid = load(store, QStringLiteral("settings.json"));
    set(store, rid, QStringLiteral("settings"), kSettings);
    ok(store, QStringLiteral("save"), {{"rid", rid}});
    write_bytes(settings_path(), "garbage");

    testing::internal::CaptureStderr();
    ok(store, QStringLiteral("reload"), {{"rid", rid}});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok(store, QStringLiteral("length"), {{"rid", rid}}), 0);
    const QStringList kept = entries_of(data_dir()).filter(QStringLiteral(".unreadable-"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(read_bytes(QDir(data_dir()).filePath(kept[0])), "garbage");
}

TEST_F(StoreTest, NamesThatLeaveTheDataDirectoryAreRefused) {
    StoreService store(data_dir());
    const QString outside = tmp.filePath(QStringLiteral("outside.json"));
    const QString names[] = {
        QStringLiteral("../outside.json"),
        QStringLiteral("sub/../../outside.json"),
        QStringLiteral(".."),
        QStringLiteral("."),
        QStringLiteral(""),
        outside,
        QDir(data_dir()).filePath(QStringLiteral("settings.json")),  // absolute, even inside
        QStringLiteral("settings.json") + QChar(0) + QStringLiteral("x"),
        QStringLiteral(":/qt-project.org/settings.json"),  // a compiled-in resource, not a file
    };
    for (const QString& name : names) {
        for (const char* word : {"load", "get_store"}) {
            SCOPED_TRACE(std::string(word) + " " + name.toStdString());
            EXPECT_TRUE(failure(store, QLatin1String(word), {{"path", name}})
                            .startsWith(QStringLiteral("invalid store path `")));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(data_dir()));
}

TEST_F(StoreTest, WronglyTypedArgumentsGiveTheArgumentError) {
    StoreService store(data_dir());
    const double rid = load(store, QStringLiteral("settings.json"));
    struct Case {
        const char* word;
        QJsonObject args;
        const char* key;
    };
    const Case cases[] = {
        {"load", {{"path", 5}}, "path"},
        {"load", {}, "path"},
        {"get_store", {{"path", QJsonValue::Null}}, "path"},
        {"get", {{"rid", "1"}, {"key", "settings"}}, "rid"},
        {"get", {{"rid", 1.5}, {"key", "settings"}}, "rid"},
        {"get", {{"rid", rid}}, "key"},
        {"has", {{"rid", rid}, {"key", 7}}, "key"},
        {"set", {{"rid", rid}, {"key", "k"}}, "value"},
        {"delete", {{"rid", rid}, {"key", QJsonArray{}}}, "key"},
        {"save", {}, "rid"},
    };
    for (const Case& c : cases) {
        const QString command = QStringLiteral("shell.store.") + QLatin1String(c.word);
        const QString prefix =
            QStringLiteral("invalid args `%1` for command `%2`: ").arg(QLatin1String(c.key), command);
        const QString error = failure(store, QLatin1String(c.word), c.args);
        EXPECT_TRUE(error.startsWith(prefix)) << c.word << ": " << error.toStdString();
    }
    EXPECT_EQ(ok(store, QStringLiteral("length"), {{"rid", rid}}), 0) << "nothing was written";
    EXPECT_FALSE(send(store, QStringLiteral("compact"), {{"rid", rid}}).handled);
}

TEST(StoreDataDir, IsTheIdentifierUnderTheGenericDataLocation) {
    QTemporaryDir home;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    EXPECT_EQ(StoreService::default_data_dir(QStringLiteral("app.tolkiva.desktop")),
              QDir(home.path()).filePath(QStringLiteral("app.tolkiva.desktop")));
    if (old.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", old);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
