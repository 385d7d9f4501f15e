// Build-time decoder of the default window icon: a 32 x 32 PNG becomes raw
// RGBA pixels (straight alpha, rows from the top) in a C++ array.
//
//   gen_icon <icon.png> <output.cpp>

#include <QImage>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_icon <icon.png> <output.cpp>\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull() || image.width() != 32 || image.height() != 32) {
        std::fprintf(stderr, "gen_icon: %s is not a 32 x 32 image\n", argv[1]);
        return 1;
    }
    image = image.convertToFormat(QImage::Format_RGBA8888);
    QString out;
    QTextStream ts(&out);
    ts << "// Generated at build time from the default window icon. Do not edit.\n"
       << "namespace tolkiva {\nextern const unsigned char kDefaultIconRgba[] = {";
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width() * 4; ++x, ++n) {
            if (n % 24 == 0) ts << "\n    ";
            ts << static_cast<unsigned>(row[x]) << ',';
        }
    }
    ts << "\n};\nextern const int kDefaultIconWidth = " << image.width() << ";\nextern const int kDefaultIconHeight = "
       << image.height() << ";\n}  // namespace tolkiva\n";
    ts.flush();
    QSaveFile target(QString::fromLocal8Bit(argv[2]));
    if (!target.open(QIODevice::WriteOnly) || target.write(out.toUtf8()) < 0 || !target.commit()) {
        std::fprintf(stderr, "gen_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
