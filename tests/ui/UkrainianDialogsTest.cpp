// The toolkit's own dialogs speak Ukrainian whatever the system locale: the
// standard buttons of a message box and the labels of the file dialog. Run
// under the locale of the test run, and by CTest once more under LANG=C and
// under uk_UA.
#include "ui/app/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

QString plain(QString text)
{
    return text.remove(u'&');
}

bool hasCyrillic(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

class UkrainianDialogs : public ::testing::TestWithParam<QLocale::Language> {
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(GetParam()));
        // Qt's own file is there after scripts/setup-deps, as on a fresh machine.
        ASSERT_TRUE(installUkrainianTranslations(*qApp));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_P(UkrainianDialogs, MessageBoxButtonsReadUkrainian)
{
    QMessageBox box(QMessageBox::Question, u"Ventrak"_s, u"?"_s,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok | QMessageBox::Save
                        | QMessageBox::Open | QMessageBox::Close);
    const struct {
        QMessageBox::StandardButton button;
        QString text;
    } buttons[] = {{QMessageBox::Yes, u"Так"_s},        {QMessageBox::No, u"Ні"_s},
                   {QMessageBox::Cancel, u"Скасувати"_s}, {QMessageBox::Ok, u"OK"_s},
                   {QMessageBox::Save, u"Зберегти"_s},   {QMessageBox::Open, u"Відкрити"_s},
                   {QMessageBox::Close, u"Закрити"_s}};
    for (const auto &b : buttons) {
        ASSERT_NE(box.button(b.button), nullptr);
        EXPECT_EQ(plain(box.button(b.button)->text()), b.text);
    }
    // The static helpers build the same buttons.
    QDialogButtonBox bar(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(plain(bar.button(QDialogButtonBox::Cancel)->text()), u"Скасувати"_s);
}

TEST_P(UkrainianDialogs, FileDialogLabelsAndButtonsReadUkrainian)
{
    for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        QFileDialog dialog(nullptr, u"Ventrak"_s, QDir::tempPath(), u"Логи (*.log0)"_s);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto *label = dialog.findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_TRUE(hasCyrillic(label->text())) << name << ": " << label->text().toStdString();
        }
        auto *buttons = dialog.findChild<QDialogButtonBox *>(u"buttonBox"_s);
        ASSERT_NE(buttons, nullptr);
        for (QAbstractButton *b : buttons->buttons())
            EXPECT_TRUE(hasCyrillic(b->text())) << b->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, UkrainianDialogs, ::testing::Values(QLocale::C, QLocale::Ukrainian),
                         [](const auto &info) { return std::string(info.param == QLocale::C ? "C" : "uk"); });

} // namespace
