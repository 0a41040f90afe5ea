// Model result files and saved result lines as the program reads them, from any bytes.
#include "core/SavedAnalysis.h"
#include "core/TextFile.h"
#include "core/VASKRun.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines =
        TextFile::Decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const char* standard : {"MCL", "Cancer", "NonCancer", "User"})
        VASKRun::ReadSatResult(lines, QString::fromLatin1(standard));
    for (const QString& line : lines)
        Analysis::SavedResultValues(line);
    Analysis::FindSavedResult(lines, QStringLiteral("50000_LFNL.sat"));
    return 0;
}
