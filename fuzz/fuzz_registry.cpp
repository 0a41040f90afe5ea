// "registry.ini" from any bytes, read for the values the About box looks up, and for
// a value of every type under each root.
#include "FuzzSupport.h"

#include "platform/Registry.h"

#include <QCoreApplication>

// Writes each input whole as the registry file, then asks for five fixed values spread over the
// four roots. Initialization only makes the scratch program folder, after the application object
// exists, as ProgramFolder requires.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    fuzz::ProgramFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A failed write skips the input instead of counting as a finding.
    if (!fuzz::WriteFile(Registry::RegistryFile(), fuzz::Bytes(data, size)))
        return 0;
    struct Query {
        uint32_t root;
        const char* key;
        const char* value;
    };
    static const Query queries[] = {
        {Registry::HKeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH"},
        {Registry::HKeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO"},
        {Registry::HKeyCurrentUser, "Software\\ZELK", "Count"},
        {Registry::HKeyClassesRoot, "ZELK/", "Name"},
        {Registry::HKeyUsers, "", ""},
    };
    for (const Query& query : queries) {
        // Starting with non-empty text lets the check below catch a lookup that fails but leaves
        // the caller's text in place.
        QString value = QStringLiteral("as passed");
        const bool found = Registry::GetKeyValue(query.root, QString::fromLatin1(query.key),
                                                 QString::fromLatin1(query.value), value);
        fuzz::Require(found || value.isEmpty(), "a registry value not found leaves text behind");
    }
    return 0;
}
