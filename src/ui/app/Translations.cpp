#include "ui/app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Button texts the toolkit builds in its theme code; Qt's Ukrainian file
// leaves some of them untranslated or with a mnemonic that clashes.
class ButtonTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !sourceText || std::strcmp(context, "QPlatformTheme") != 0)
            return {};
        struct Text {
            const char *source;
            const char16_t *text;
        };
        static constexpr Text kTexts[] = {
            {"OK", u"OK"},
            {"Save", u"Зберегти"},
            {"Save All", u"Зберегти все"},
            {"Open", u"Відкрити"},
            {"&Yes", u"&Так"},
            {"Yes to &All", u"Так для &всіх"},
            {"&No", u"&Ні"},
            {"N&o to All", u"Н&і для всіх"},
            {"Abort", u"Перервати"},
            {"Retry", u"Повторити"},
            {"Ignore", u"Ігнорувати"},
            {"Close", u"Закрити"},
            {"Cancel", u"Скасувати"},
            {"Discard", u"Відкинути"},
            {"Help", u"Довідка"},
            {"Apply", u"Застосувати"},
            {"Reset", u"Скинути"},
            {"Restore Defaults", u"Відновити типові"},
        };
        for (const Text &t : kTexts) {
            if (std::strcmp(sourceText, t.source) == 0)
                return QString::fromUtf16(t.text);
        }
        return {};
    }
};

} // namespace

bool installUkrainianTranslations(QCoreApplication &app)
{
    // Once per application, however often asked.
    const QString qtName = u"ventrakQtUkrainian"_s;
    const QString buttonsName = u"ventrakButtonTexts"_s;
    if (app.findChild<QTranslator *>(buttonsName, Qt::FindDirectChildrenOnly))
        return app.findChild<QTranslator *>(qtName, Qt::FindDirectChildrenOnly) != nullptr;

    const QLocale ukrainian(QLocale::Ukrainian, QLocale::Ukraine);
    // The folder Qt was built to look in (the Debian package puts the file
    // there), then one beside the executable for a copied folder.
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + u"/translations"_s};
    bool found = false;
    auto *qt = new QTranslator(&app);
    qt->setObjectName(qtName);
    for (const QString &folder : folders) {
        if (qt->load(ukrainian, u"qtbase"_s, u"_"_s, folder)) {
            found = true;
            break;
        }
    }
    if (found)
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Installed last, so it is asked first.
    auto *buttons = new ButtonTexts(&app);
    buttons->setObjectName(buttonsName);
    QCoreApplication::installTranslator(buttons);
    return found;
}

} // namespace ventrak
