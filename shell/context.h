#pragma once
// What the program hands the shell at start: configuration, page files,
// icon, package facts, permissions and the page-side scripts.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

namespace shell {

// The origin the shell names for its own assets in a page's policy.
inline constexpr const char* kAssetOrigin = "https://assets.localhost";
// Service and area commands are "shell.<area>.<word>".
inline constexpr const char* kServiceCommandPrefix = "shell.";

// RGBA pixels, straight alpha, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    QByteArray rgba;
};

struct WindowSpec {
    QString label;
    QString url;  // application-relative, e.g. "index.html#/popup"
    QString title;
    double width = 800;   // inner size, logical pixels
    double height = 600;
    bool centered = false;
    std::optional<double> x;  // logical position; used when both are set
    std::optional<double> y;
    bool resizable = true;
    bool decorated = true;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool visible = true;
    bool focused = true;
    bool create_at_start = true;
};

struct AppManifest {
    QString product_name;
    QString version;
    QString identifier;
    std::vector<WindowSpec> windows;
    QString content_policy;
    bool content_policy_hashes = true;  // the shell adds the script hashes
    bool global_page_object = true;
    bool macos_private_api = false;
    QString dev_url;
    QString frontend_dist;
    QStringList bundle_icons;
};

// One page file, Brotli-compressed at build time.
struct AssetEntry {
    const char* path;
    const unsigned char* data;
    std::size_t size;
    std::size_t unpacked_size;
};

// Generated at build time: entries plus a perfect-hash slot table.
struct AssetTableData {
    const AssetEntry* entries;
    std::size_t entry_count;
    const int* slots;  // slot -> entry index, -1 when empty
    std::size_t slot_count;
    unsigned int seed;
    const char* const* script_hashes;  // "'sha256-...'" sources
    std::size_t script_hash_count;
};



class AssetTable {
public:
    explicit AssetTable(const AssetTableData* data = nullptr) : data_(data) {}
    // Exact, case-sensitive; a path without a leading "/" is looked up with one.
    const AssetEntry* find(const QString& path) const;
    // The file unpacked afresh, or nothing on a miss.
    std::optional<QByteArray> get(const QString& path) const;
    QStringList script_hashes() const;
    std::size_t size() const { return data_ ? data_->entry_count : 0; }
    const AssetEntry* entry(std::size_t i) const { return data_ ? &data_->entries[i] : nullptr; }

private:
    const AssetTableData* data_;
};

struct PackageInfo {
    QString name;
    int major = 0;
    int minor = 0;
    int patch = 0;
    QString pre_release;
    QString build;
    QString authors;
    QString description;
    QString package_name;
};

struct CommandGrant {
    bool local_only = true;
    QStringList windows;  // patterns; "*" matches every label
    QStringList webviews;
};

struct PermissionEntry {
    const char* key;
    int grant_count;
};

class PermissionTable {
public:
    PermissionTable() = default;
    PermissionTable(const PermissionEntry* entries, std::size_t count);
    // The grants of a key; empty when the key is not in the table.
    std::vector<CommandGrant> grants(const QString& key) const;
    bool allows(const QString& key, const QString& window_label, bool local_page) const;
    std::size_t size() const { return count_; }
    const PermissionEntry* entries() const { return entries_; }

private:
    const PermissionEntry* entries_ = nullptr;
    std::size_t count_ = 0;
};

struct AppContext {
    AppManifest manifest;
    AssetTable assets;
    Image default_window_icon;
    std::optional<Image> app_icon;
    std::optional<Image> tray_icon;
    PackageInfo package;
    PermissionTable permissions;
    QStringList page_scripts;
};

// The shell's seven page-side scripts: the global object, then one per
// service (autostart, clipboard, shortcut, notification, opener, store).
QStringList page_side_scripts();

}  // namespace shell
