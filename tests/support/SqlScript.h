#pragma once

#include <QFile>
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

// The script that creates the shipped database's tables and views, empty (data/schema.sql),
// in one transaction: some sixty statements, each otherwise a commit of its own. Empty when
// the file cannot be read.
inline QString ShippedSchemaScript()
{
    QFile schema(QStringLiteral(ZELK_SOURCE_DIR "/data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return QString();
    return QStringLiteral("BEGIN;\n") + QString::fromUtf8(schema.readAll()) + QStringLiteral("\nCOMMIT;\n");
}
