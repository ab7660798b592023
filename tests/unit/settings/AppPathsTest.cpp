/*
 * Checks how the program picks its folders: settings, logs and other written files go beside the
 * executable, to the user's folder or to a folder given on the command line, while tables and help
 * may come from elsewhere. Each test builds a small directory tree in a temporary folder and
 * constructs AppPaths on it with the executable, data, share and user folders in that order. What
 * exists on disk at construction decides the mode, so files and permissions must be set up first.
 */
#include "core/settings/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// Makes the parent folders as well. The content is a dummy, since these tests look at names and
// existence. A failed assertion here leaves this helper but not the test that called it.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The starting tree has tables and help in share and nothing beside the executable, which by
// itself means an installed program. Tests add files to move it to another mode.
struct Layout {
    QTemporaryDir root;
    QString exe() const { return root.filePath(u"bin"_s); }
    QString share() const { return root.filePath(u"share"_s); }
    // Named but not created, so working out the paths must not need it to exist.
    QString user() const { return root.filePath(u"user"_s); }
    Layout()
    {
        QDir().mkpath(exe());
        touch(share() + u"/CONFIG/Table103.cfg"_s);
        touch(share() + u"/HELP/const/a.html"_s);
    }
};

} // namespace

TEST(AppPaths, PortableWhenConfigBesideAWritableExecutable)
{
    Layout l;
    touch(l.exe() + u"/CONFIG/Table103.cfg"_s);
    // An empty second argument means that no data folder was given.
    const AppPaths p(l.exe(), {}, l.share(), l.user());
    EXPECT_EQ(p.mode(), AppPaths::Mode::Portable);
    EXPECT_EQ(p.baseDir(), QDir(l.exe()).absolutePath());
    EXPECT_EQ(p.configDir(), l.exe() + u"/CONFIG"_s);
    // Help is expected beside the executable although just share has any here, so portable mode
    // does not fall back to share.
    EXPECT_EQ(p.helpDir(), l.exe() + u"/HELP"_s);
    EXPECT_EQ(p.iniPath(), l.exe() + u"/Ventrak.ini"_s);
    EXPECT_EQ(p.logDir(), l.exe() + u"/LOG"_s);
    EXPECT_EQ(p.arrDir(), l.exe() + u"/ARR"_s);
    EXPECT_EQ(p.txtDir(), l.exe() + u"/TXT"_s);
    EXPECT_EQ(p.flashDir(), l.exe() + u"/FLASH"_s);
}

TEST(AppPaths, InstalledTakesDataFromShareAndWritesToTheUserFolder)
{
    Layout l;
    // With no CONFIG in bin, a writable executable folder is not enough to be portable.
    const AppPaths p(l.exe(), {}, l.share(), l.user());
    EXPECT_EQ(p.mode(), AppPaths::Mode::Installed);
    EXPECT_EQ(p.configDir(), l.share() + u"/CONFIG"_s);
    EXPECT_EQ(p.helpDir(), l.share() + u"/HELP"_s);
    EXPECT_EQ(p.iniPath(), l.user() + u"/Ventrak.ini"_s);
    EXPECT_EQ(p.logDir(), l.user() + u"/LOG"_s);
    EXPECT_TRUE(QFile::exists(p.configFile(u"Table103.cfg"_s)));
}

TEST(AppPaths, ReadOnlyExecutableFolderWithConfigIsNotPortable)
{
    Layout l;
    touch(l.exe() + u"/CONFIG/Table103.cfg"_s);
    // Leaves the folder readable and enterable, so its tables can be found but nothing can be
    // written next to them.
    QFile::setPermissions(l.exe(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(l.exe()).isWritable())
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    const AppPaths p(l.exe(), {}, l.share(), l.user());
    // Write permission is given back at once so that the temporary tree can be removed. The mode
    // asked for below must therefore have been settled in the constructor.
    QFile::setPermissions(l.exe(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(p.mode(), AppPaths::Mode::Installed);
    // The shipped tables beside the executable are still the ones read.
    EXPECT_EQ(p.configDir(), l.exe() + u"/CONFIG"_s);
    EXPECT_EQ(p.iniPath(), l.user() + u"/Ventrak.ini"_s);
}

TEST(AppPaths, DataDirPlaysTheExecutableFolder)
{
    Layout l;
    // This alone would make the program portable; the data folder has to win over it.
    touch(l.exe() + u"/CONFIG/Table103.cfg"_s);
    const QString data = l.root.filePath(u"data"_s);
    QDir().mkpath(data);

    // Each read-only folder falls back separately: the tables are found in bin, the help in share,
    // and neither in the still empty data folder.
    const AppPaths shipped(l.exe(), data, l.share(), l.user());
    EXPECT_EQ(shipped.mode(), AppPaths::Mode::DataDir);
    EXPECT_EQ(shipped.iniPath(), data + u"/Ventrak.ini"_s);
    EXPECT_EQ(shipped.flashDir(), data + u"/FLASH"_s);
    EXPECT_EQ(shipped.configDir(), l.exe() + u"/CONFIG"_s);
    EXPECT_EQ(shipped.helpDir(), l.share() + u"/HELP"_s);

    touch(data + u"/CONFIG/Table103.cfg"_s);
    touch(data + u"/HELP/x.html"_s);
    // A new object is built because the folders have changed; its own tables and help now come
    // before the fallbacks.
    const AppPaths own(l.exe(), data, l.share(), l.user());
    EXPECT_EQ(own.configDir(), data + u"/CONFIG"_s);
    EXPECT_EQ(own.helpDir(), data + u"/HELP"_s);
}

TEST(AppPaths, FilesFoundWhateverTheirLetterCase)
{
    Layout l;
    touch(l.exe() + u"/CONFIG/table103.CFG"_s);
    touch(l.exe() + u"/HELP/Const/Kxx.HTML"_s);
    const AppPaths p(l.exe(), {}, l.share(), l.user());
    EXPECT_EQ(p.configFile(u"Table103.cfg"_s), l.exe() + u"/CONFIG/table103.CFG"_s);
    // A backslash counts as a folder separator, and folder and file names are both matched without
    // case: const finds Const and kxx.html finds Kxx.HTML. The result has the spelling on disk,
    // which a case-sensitive file system needs.
    EXPECT_EQ(p.helpFile(u"const\\kxx.html"_s), l.exe() + u"/HELP/Const/Kxx.HTML"_s);
    // A missing file gives the exact path so that opening it fails plainly.
    EXPECT_EQ(p.configFile(u"Missing.cfg"_s), l.exe() + u"/CONFIG/Missing.cfg"_s);
}

TEST(AppPaths, EnsureFoldersCreatesOnlyWhatIsMissing)
{
    Layout l;
    const QString data = l.root.filePath(u"data"_s);
    // Makes LOG exist beforehand with a file in it, while the other folders are still missing.
    touch(data + u"/LOG/keep.log0"_s);
    const QFileInfo before(data + u"/LOG"_s);
    // A folder's modification time changes when an entry is added or removed, so an equal time
    // later shows that LOG was neither recreated nor used for a trial file.
    const auto birth = before.lastModified();

    const AppPaths p(l.exe(), data, l.share(), l.user());
    ASSERT_TRUE(p.ensureFolders());
    for (const QString &name : {u"ARR"_s, u"LOG"_s, u"TXT"_s, u"FLASH"_s})
        EXPECT_TRUE(QFileInfo(data + u'/' + name).isDir()) << name.toStdString();
    EXPECT_TRUE(QFile::exists(data + u"/LOG/keep.log0"_s));
    EXPECT_EQ(QFileInfo(data + u"/LOG"_s).lastModified(), birth);
    // A second call with nothing left to create still counts as success.
    ASSERT_TRUE(p.ensureFolders());
}

TEST(AppPaths, DataDirOptionInBothSpellings)
{
    struct Case {
        QStringList args;
        QString dir;
        QStringList rest;
    };
    // An option with no value after it gives an empty folder and stays in the arguments, so later
    // parsing can still see it. With a value, the option and the value are both removed and the
    // order of the rest is kept.
    const Case cases[] = {
        {{u"ventrak"_s, u"--data-dir"_s, u"/tmp/x"_s, u"--demo"_s}, u"/tmp/x"_s, {u"ventrak"_s, u"--demo"_s}},
        {{u"ventrak"_s, u"--data-dir=/tmp/y"_s}, u"/tmp/y"_s, {u"ventrak"_s}},
        {{u"ventrak"_s, u"--data-dir"_s}, QString(), {u"ventrak"_s, u"--data-dir"_s}},
        {{u"ventrak"_s}, QString(), {u"ventrak"_s}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AppPaths::dataDirFromArgs(c.args), c.dir);
        // Works on a copy because takeDataDirArg edits the list it is given, while dataDirFromArgs
        // just reads it.
        QStringList args = c.args;
        EXPECT_EQ(AppPaths::takeDataDirArg(args), c.dir);
        EXPECT_EQ(args, c.rest);
    }
}

TEST(AppPaths, InstalledTreeFindsItsShareFolderFromTheExecutableWhereverItLies)
{
    // Two prefixes, one of them moved after installing: the data is found
    // from bin/ itself, never from where the build meant to install.
    for (const QString &prefix : {u"usr"_s, u"opt/elsewhere/ventrak"_s}) {
        QTemporaryDir root;
        const QString bin = root.filePath(prefix + u"/bin"_s);
        QDir().mkpath(bin);
        touch(root.filePath(prefix + u"/share/ventrak/CONFIG/Table103.cfg"_s));
        touch(root.filePath(prefix + u"/share/ventrak/HELP/const/a.html"_s));
        // The empty share argument makes AppPaths work out the folder itself: from usr/bin it goes
        // to usr/share/ventrak.
        const AppPaths p(bin, {}, {}, root.filePath(u"user"_s));
        EXPECT_EQ(AppPaths::defaultShareDir(bin), root.filePath(prefix + u"/share/ventrak"_s));
        EXPECT_EQ(p.mode(), AppPaths::Mode::Installed) << prefix.toStdString();
        EXPECT_EQ(p.configDir(), root.filePath(prefix + u"/share/ventrak/CONFIG"_s));
        EXPECT_EQ(p.helpDir(), root.filePath(prefix + u"/share/ventrak/HELP"_s));
        EXPECT_TRUE(QFile::exists(p.configFile(u"Table103.cfg"_s)));
        EXPECT_EQ(p.iniPath(), root.filePath(u"user/Ventrak.ini"_s));
    }
}
