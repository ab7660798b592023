#include "ui/app/AppStyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace ventrak;

namespace {

// The program's style draws what the desktop's draws: the overflow button's
// icon, made only when needed, is the desktop style's, at every size.
TEST(AppStyle, TheMenuBarOverflowIconIsTheDesktopStyles)
{
    const std::unique_ptr<QStyle> style(newAppStyle());
    const QIcon ours = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon desktop = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    ASSERT_FALSE(desktop.isNull());
    EXPECT_FALSE(ours.isNull());
    EXPECT_EQ(ours.availableSizes(), desktop.availableSizes());
    for (int side : {12, 16, 24, 32}) {
        EXPECT_EQ(ours.actualSize(QSize(side, side)), desktop.actualSize(QSize(side, side))) << side;
        EXPECT_EQ(ours.pixmap(side).toImage(), desktop.pixmap(side).toImage()) << side;
        EXPECT_EQ(ours.pixmap(side, QIcon::Disabled).toImage(), desktop.pixmap(side, QIcon::Disabled).toImage())
            << side;
    }
    // Any other icon comes from the desktop style as it is.
    EXPECT_EQ(style->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage(),
              QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
}

// A menu bar too narrow for its menus shows the overflow button, with the
// desktop style's icon.
TEST(AppStyle, ANarrowMenuBarShowsTheOverflowIcon)
{
    const QString desktopName = QApplication::style()->name();
    const QImage desktop =
        QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage();
    installAppStyle();
    {
        QMenuBar bar;
        for (int i = 0; i < 12; ++i)
            bar.addMenu(QStringLiteral("Меню %1").arg(i));
        bar.resize(120, 30);
        bar.show();
        QApplication::processEvents();
        auto *overflow = bar.findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
        ASSERT_NE(overflow, nullptr);
        EXPECT_TRUE(overflow->isVisible());
        EXPECT_EQ(overflow->icon().pixmap(16).toImage(), desktop);
    }
    // The other tests keep the style they started with.
    QApplication::setStyle(desktopName);
}

} // namespace
