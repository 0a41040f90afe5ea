#pragma once

#include <QString>

#include <cstdint>

// A small registry of our own: keys and values kept in the text file "registry.ini"
// in the program folder, written like a registry export:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Some Key]
//   "Name"="text value"
//   "Count"=dword:0000001f
// Key and value names are compared without regard to letter case.
namespace Registry {

constexpr uint32_t HKeyClassesRoot = 0x80000000u;
constexpr uint32_t HKeyCurrentUser = 0x80000001u;
constexpr uint32_t HKeyLocalMachine = 0x80000002u;
constexpr uint32_t HKeyUsers = 0x80000003u;

// The value types a query reports.
constexpr int TypeString = 1;
constexpr int TypeNumber = 4;

// Program folder + "/registry.ini".
QString RegistryFile();

// Reads the value subKeyRef of the key keyName below keyRoot into keyVal: a string
// as its text, a number as decimal text; another type leaves keyVal as passed. False
// (and keyVal empty) when the key or value is missing or needs more than 1024 bytes.
bool GetKeyValue(uint32_t keyRoot, const QString& keyName, const QString& subKeyRef, QString& keyVal);

} // namespace Registry
