#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kivo::format {

// Windows-1252, the single-byte code page the workbench treats as the host's "ANSI" code
// page on every platform. The five bytes Windows leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 characters of the same value, as Windows itself does, so every byte
// survives a round trip.

// The character byte b stands for.
char16_t codepage1252ToUnicode(unsigned char b);
// The byte for character c, or -1 when the code page lacks it.
int unicodeToCodepage1252(char16_t c);

// Characters the code page lacks become "?"; a surrogate pair is one character and one "?".
QByteArray toCodepage1252(QStringView text);
QString fromCodepage1252(QByteArrayView bytes);

// The text with every character the code page lacks replaced by "?".
QString reduceToCodepage1252(QStringView text);

// The characters of the text the code page lacks, each once, in order of appearance; a
// surrogate pair is one character (one entry of two code units).
QStringList charactersOutsideCodepage1252(QStringView text);

} // namespace kivo::format
