#pragma once

#include <QImage>

#include <string>

namespace quenby {

// Writes picture as a PNG file at path, the bytes the file system takes, through
// WriteFileAtomically: path names either what it named before or the whole picture. Throws
// std::runtime_error with the reason when it cannot.
void WritePngAtomically(const QImage& picture, const std::string& path);

} // namespace quenby
