#include "core/Sha256.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The digest is Qt's for every length of the last block (the padding takes one block or two)
// and for many blocks, and the standard's for "abc".
TEST(Sha256Test, DigestIsQtsForEveryLengthOfTheLastBlock)
{
    QRandomGenerator random(56);
    for (int size : {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 45000, 1 << 20}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = static_cast<char>(random.generate());
        EXPECT_EQ(Sha256Digest(bytes).toHex(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())
            << size << " bytes";
    }
    EXPECT_EQ(Sha256Digest("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
