#pragma once
// Text helpers shared by the tracker and the keystroke commands: how tool
// output becomes text, and how log lines reach standard output.

#include <QByteArray>
#include <QString>

namespace tolkiva {

// Decodes UTF-8, writing U+FFFD for each maximal ill-formed subsequence
// (the Unicode recommended practice), so a truncated multi-byte character
// gives one replacement character, not one per byte.
QString decode_utf8_lenient(const QByteArray& bytes);

// True for the characters of the Unicode White_Space property.
bool is_white_space(char32_t c);

// Removes White_Space characters from both ends.
QString trim_white_space(const QString& text);

// Prints one whole line (a line feed is added) to standard output and
// flushes it, so lines printed under a data lock keep their order.
void print_line(const QString& line);

}  // namespace tolkiva
