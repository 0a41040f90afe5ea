#pragma once

#include <QString>
#include <QStringList>

// The statements of an SQL script: statements end with ";" at a line end, and lines that
// start with "--" are comments (the shipped schema is written that way).
inline QStringList SqlStatements(const QString& script)
{
    QStringList code;
    for (const QString& line : script.split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            code << line;
    QStringList statements;
    for (const QString& statement : code.join(QLatin1Char('\n')).split(QStringLiteral(";\n"))) {
        const QString sql = statement.trimmed();
        if (!sql.isEmpty())
            statements << sql;
    }
    return statements;
}

// The shipped database's structure, every table and view empty, as data/schema.sql declares it.
inline QString ShippedSchemaFile()
{
    return QStringLiteral(ZELK_SOURCE_DIR "/data/schema.sql");
}
