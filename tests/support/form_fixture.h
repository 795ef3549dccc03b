#pragma once

#include "support/shapefile_writer.h"

#include "app/draw_grid.h"
#include "app/form_quenby.h"
#include "app/map_box.h"
#include "app/settings.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace quenby::test {

// Two views with the same centre and scale.
inline bool SameView(const MapView& a, const MapView& b)
{
    return a.CenterX == b.CenterX && a.CenterY == b.CenterY && a.Scale == b.Scale;
}

// A main window whose map is drawn in the paint handler, as every window test but those of
// background drawing expects: the choice is made here, never by how fast the machine is.
template <typename Arguments>
std::unique_ptr<TFormQuenby> NewForm(const Arguments& arguments, MapDrawing drawing = MapDrawing::InHandler)
{
    std::unique_ptr<TFormQuenby> form = std::make_unique<TFormQuenby>(arguments);
    form->findChild<MapBox*>(QStringLiteral("img"))->Map().SetDrawing(drawing);
    return form;
}

// A shown, activated main window of 647 x 575 client pixels, with its message box and cursor
// position replaced, and a folder for the shapefiles it loads.
class FormTest : public ::testing::Test {
protected:
    // Every test starts as a first start does, with nothing remembered.
    void SetUp() override
    {
        OpenSettings()->clear();
        Open({});
    }

    void Open(const QStringList& arguments)
    {
        form.reset();
        messages.clear();
        form = NewForm(arguments);
        form->SetMessageSink([this](const QString& text) { messages << text; });
        form->SetCursorSource([this] { return cursor; });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        WaitForSeriesEnd();
    }

    // The end of a series of window moves and sizes.
    void WaitForSeriesEnd()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Sizing(); }, 5000));
    }

    // Writes name.shp, and name.dbf and name.cpg when given; returns the main file's path.
    QString Write(const std::string& name, const MainFileBuilder& shapes,
                  const std::optional<std::vector<std::uint8_t>>& table = std::nullopt,
                  const std::optional<std::string>& codePage = std::nullopt)
    {
        const std::string path = dir.Write(name + ".shp", shapes.Bytes());
        if (table)
            dir.Write(name + ".dbf", *table);
        if (codePage)
            dir.Write(name + ".cpg", *codePage);
        return QString::fromStdString(path);
    }

    // A file of three unit squares side by side with a two-column table of three records.
    QString SquaresWithTable()
    {
        MainFileBuilder shapes;
        for (int i = 0; i < 3; ++i)
            shapes.Polygon({0}, {{i * 1.0, 0}, {i + 1.0, 0}, {i + 1.0, 1}, {i * 1.0, 1}, {i * 1.0, 0}});
        return Write("squares", shapes,
                     DbfFile({{"NAME", 'C', 10}, {"NUM", 'N', 5}}, {{"Alpha", "    1"}, {"Beta", "   22"}, {"Gamma", "  333"}}));
    }

    QString SquaresWithoutTable()
    {
        MainFileBuilder shapes;
        shapes.Polygon({0}, {{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}});
        return Write("plain", shapes);
    }

    template <typename T>
    T* Part(const char* name) const
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    QGroupBox* AttributeArea() const { return Part<QGroupBox>("GroupBox2"); }
    MapBox* Img() const { return Part<MapBox>("img"); }
    MapDisplay& Map() const { return Img()->Map(); }
    DrawGrid* Grid() const { return Part<DrawGrid>("grd"); }
    QSplitter* Splitter() const { return Part<QSplitter>("Splitter1"); }

    // What the screen shows of widget now (the window's backing store), without painting it anew.
    QImage OnScreen(QWidget* widget) const
    {
        QApplication::processEvents();
        const QPoint at = widget->mapTo(form.get(), QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(form->winId(), at.x(), at.y(), widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Makes the window's client area height pixels high as the window system would.
    void ResizeClient(int height)
    {
        const int frame = form->height() - form->ClientHeight();
        form->windowHandle()->resize(form->width(), height + frame);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->ClientHeight() == height; }, 5000));
    }

    TempDir dir;
    std::unique_ptr<TFormQuenby> form;
    QStringList messages;
    QPoint cursor;
};

} // namespace quenby::test
