#include "Commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iterator>

using namespace Qt::StringLiterals;
using namespace ventrak::cli;

namespace {

// Subcommands of ventrak-cli; each lives in its own file.
const Command kCommands[] = {
    {u"decode", runDecode, u"decode --code C --bytes HEX [--bit B] [--gas-formula 0|1]"},
    {u"tables", runTables, u"tables check [DIR] [--data-dir DIR]"},
    {u"record", runRecord, u"record --data-dir DIR [--engine] [--gas] [--seconds S]"},
};

void printUsage(QTextStream &to)
{
    to << "usage: ventrak-cli <command> [options]\n";
    for (const Command &c : kCommands)
        to << "  ventrak-cli " << QString::fromUtf16(c.usage) << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Io io{out, err};

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const Command &c : kCommands) {
        if (name == QString::fromUtf16(c.name))
            return c.run(args, io);
    }
    err << "ventrak-cli: unknown command '" << name << "'\n";
    printUsage(err);
    return 2;
}
