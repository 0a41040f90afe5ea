#pragma once

#include <QByteArray>

// The SHA-256 digest of bytes, its 32 bytes: by the processor's own SHA instructions where it
// has them, four times as fast as Qt's, which hashes where it has not.
QByteArray Sha256Digest(QByteArrayView bytes);
