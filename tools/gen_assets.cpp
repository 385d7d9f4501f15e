// Build-time generator of the page-file table: every file of the page's
// build output, Brotli-compressed, with the SHA-256 hash sources of its
// scripts and a perfect-hash slot table keyed by path.
//
//   gen_assets <dist-dir> <output.cpp>

#include "shell/asset_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <brotli/encode.h>
#include <cstdio>
#include <vector>

namespace {

struct File {
    QString path;
    QByteArray raw;
    QByteArray packed;
};

QByteArray compress(const QByteArray& in) {
    size_t out_size = BrotliEncoderMaxCompressedSize(static_cast<size_t>(in.size()));
    QByteArray out(static_cast<qsizetype>(out_size), '\0');
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               static_cast<size_t>(in.size()), reinterpret_cast<const uint8_t*>(in.constData()),
                               &out_size, reinterpret_cast<uint8_t*>(out.data()))) {
        std::fprintf(stderr, "gen_assets: brotli compression failed\n");
        std::exit(1);
    }
    out.resize(static_cast<qsizetype>(out_size));
    return out;
}

QString bytes_literal(const QByteArray& b) {
    QString s;
    s.reserve(b.size() * 5);
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (i % 20 == 0) s += QStringLiteral("\n    ");
        s += QString::number(static_cast<unsigned char>(b[i])) + QLatin1Char(',');
    }
    return s;
}

QString c_string(const QString& s) {
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_assets <dist-dir> <output.cpp>\n");
        return 2;
    }
    const QDir dist(QString::fromLocal8Bit(argv[1]));
    std::vector<File> files;
    QDirIterator it(dist.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString abs = it.next();
        QFile f(abs);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "gen_assets: cannot read %s\n", qPrintable(abs));
            return 1;
        }
        File file;
        file.path = QLatin1Char('/') + dist.relativeFilePath(abs);
        file.raw = f.readAll();
        file.packed = compress(file.raw);
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    const auto index_it = std::find_if(files.begin(), files.end(), [](const File& f) { return f.path == QLatin1String("/index.html"); });
    if (index_it == files.end()) {
        std::fprintf(stderr, "gen_assets: no index.html in %s\n", argv[1]);
        return 1;
    }

    // The entry module comes first among the script hashes, then the other
    // scripts in path order.
    const QString index_text = QString::fromUtf8(index_it->raw);
    const auto module = QRegularExpression(QStringLiteral("<script[^>]*type=\"module\"[^>]*src=\"([^\"]+)\"")).match(index_text);
    const QString entry = module.hasMatch() ? QLatin1Char('/') + module.captured(1).remove(QRegularExpression(QStringLiteral("^\\.?/"))) : QString();
    std::vector<const File*> scripts;
    for (const auto& f : files)
        if (f.path.endsWith(QLatin1String(".js"))) scripts.push_back(&f);
    std::stable_sort(scripts.begin(), scripts.end(), [&](const File* a, const File* b) {
        return (a->path == entry) > (b->path == entry);
    });

    // Smallest seed that puts every path into a slot of its own.
    const std::size_t slot_count = files.size() * 2;
    std::uint32_t seed = 0;
    std::vector<int> slot_table;
    for (;; ++seed) {
        slot_table.assign(slot_count, -1);
        bool clash = false;
        for (std::size_t i = 0; i < files.size() && !clash; ++i) {
            const QByteArray p = files[i].path.toUtf8();
            const std::size_t s = shell::asset_path_hash(seed, p.constData(), static_cast<std::size_t>(p.size())) % slot_count;
            if (slot_table[s] >= 0) clash = true;
            else slot_table[s] = static_cast<int>(i);
        }
        if (!clash) break;
    }

    QString out;
    QTextStream ts(&out);
    ts << "// Generated at build time from the page's build output. Do not edit.\n"
       << "#include \"shell/context.h\"\n\nnamespace {\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        ts << "const unsigned char kFile" << i << "[] = {" << bytes_literal(files[i].packed) << "\n};\n";
    ts << "const shell::AssetEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        ts << "    {" << c_string(files[i].path) << ", kFile" << i << ", " << files[i].packed.size() << ", "
           << files[i].raw.size() << "},\n";
    ts << "};\nconst int kSlots[] = {";
    for (int s : slot_table) ts << s << ',';
    ts << "};\nconst char* const kScriptHashes[] = {\n";
    for (const File* f : scripts)
        ts << "    \"'sha256-" << QCryptographicHash::hash(f->raw, QCryptographicHash::Sha256).toBase64() << "'\",\n";
    if (scripts.empty()) ts << "    nullptr,\n";
    ts << "};\n}  // namespace\n\nnamespace tolkiva {\nextern const shell::AssetTableData kAssetTableData = {\n"
       << "    kEntries, " << files.size() << ", kSlots, " << slot_count << ", " << seed << "u, kScriptHashes, "
       << scripts.size() << "};\n}  // namespace tolkiva\n";
    ts.flush();

    QSaveFile target(QString::fromLocal8Bit(argv[2]));
    if (!target.open(QIODevice::WriteOnly) || target.write(out.toUtf8()) < 0 || !target.commit()) {
        std::fprintf(stderr, "gen_assets: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
