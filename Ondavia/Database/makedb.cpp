// Build tool: makes an SQLite database file from a schema file.
//   ondavia_makedb <output.sqlite> <schema.sql>
// The schema is a list of statements ending in ";", with "--" line comments.
// The output is written to a temporary file and renamed into place, so a
// failed run never leaves a half-made template behind.

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

static QStringList statements(const QString &script)
{
    QString text;
    for (const QString &line : script.split('\n')) {
        const int comment = line.indexOf("--");
        text += (comment >= 0 ? line.left(comment) : line) + '\n';
    }
    QStringList result;
    for (const QString &part : text.split(';')) {
        const QString statement = part.trimmed();
        if (!statement.isEmpty())
            result << statement;
    }
    return result;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: ondavia_makedb <output.sqlite> <schema.sql>\n");
        return 2;
    }
    const QString output = args.at(1);
    QFile schema(args.at(2));
    if (!schema.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(2)));
        return 1;
    }
    const QStringList list = statements(QString::fromUtf8(schema.readAll()));

    const QString part = output + ".part";
    QFile::remove(part);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "makedb");
        db.setDatabaseName(part);
        if (!db.open()) {
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(part), qPrintable(db.lastError().text()));
            ok = false;
        }
        for (const QString &statement : list) {
            if (!ok)
                break;
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                std::fprintf(stderr, "%s: %s\n  in: %s\n", qPrintable(args.at(2)),
                             qPrintable(query.lastError().text()), qPrintable(statement));
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("makedb");
    if (!ok) {
        QFile::remove(part);
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(part, output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
