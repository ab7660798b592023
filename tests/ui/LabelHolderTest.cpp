// A label held by a LabelHolder: a new text of the same size lays nothing
// out, a text that changes the label's size hint is laid out as a label in
// the layout would be, also one set while the holder was hidden.
#include "support/LayoutRequests.h"
#include "ui/widgets/LabelHolder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

struct Row {
    QWidget window;
    QLabel *label = new QLabel(u"12/300"_s);
    LabelHolder *holder = nullptr;

    Row()
    {
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        holder = new LabelHolder(label, &window);
        layout->addWidget(holder);
        layout->addStretch(1);
        window.resize(600, 40);
    }
};

TEST(LabelHolder, StandsInTheLayoutWithTheLabelsSize)
{
    Row row;
    row.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row.window));
    settle();
    EXPECT_EQ(row.label->parentWidget(), row.holder);
    EXPECT_TRUE(row.label->isVisible());
    EXPECT_EQ(row.holder->width(), row.label->sizeHint().width());
    EXPECT_EQ(row.label->geometry(), row.holder->rect());

    LayoutRequests requests(&row.window);
    // Digits of one width: the same size, nothing laid out.
    for (const QString &text : {u"13/300"_s, u"14/300"_s, u"20/300"_s})
        row.label->setText(text);
    settle();
    EXPECT_EQ(requests.count, 0);

    // A longer text grows the label's hint: laid out as before.
    row.label->setText(u"12345/300000 записів"_s);
    settle();
    EXPECT_GT(requests.count, 0);
    EXPECT_EQ(row.holder->width(), row.label->sizeHint().width());
    EXPECT_EQ(row.label->size(), row.holder->size());
}

TEST(LabelHolder, ATextSetWhileHiddenIsLaidOutWhenShown)
{
    Row row;
    row.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row.window));
    settle();
    row.holder->hide();
    settle();
    row.label->setText(u"текст, довший за попередній"_s);
    settle();
    row.holder->show();
    settle();
    EXPECT_EQ(row.holder->width(), row.label->sizeHint().width());
}

} // namespace
