// The entry icons: the file of every kind in the program's resources, the icons painted for
// the kinds without a file, and the program's own icons.
#include "MainWindowIcons.h"
#include "MainWindowPaintedIcons.h"

#include "OvraGuiTestApplication.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTextItem>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_main_window_icons_cpp {

namespace {

// Paths are built by appending a file name, so the prefix keeps its trailing slash.
const QString kIconFolder = QStringLiteral(":/OvraAppMain/icons/");

// How many pixels of the image are (nearly) opaque.
int OpaquePixels(const QImage& image)
{
    // The conversion lets qAlpha read the alpha of any source format. An alpha of at least 200 out
    // of 255 counts as opaque.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) >= 200)
                ++count;
    return count;
}

QImage IconImage(const QIcon& icon)
{
    // Renders at the painted icon size in ARGB32, so two icons compare pixel by pixel in the same
    // format.
    return icon.pixmap(kPaintedIconSize, kPaintedIconSize).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A paint device that keeps the lines and texts handed to its engine instead of drawing them.
class RecordingEngine : public QPaintEngine
{
public:
    struct Text
    {
        QString text;
        QFont font;
    };

    // With AllFeatures declared, QPainter passes its calls straight to this engine instead of
    // emulating them through other primitives.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Returning true lets QPainter become active on the device.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    // Pixmaps are accepted and dropped, since only lines and text are examined.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    // Both line overloads store their lines as QLineF, so the checks see one list whichever
    // overload QPainter uses.
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_lines.push_back(lines[i]);
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_lines.push_back(QLineF(lines[i]));
    }
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        m_texts.push_back({item.text(), item.font()});
    }

    std::vector<QLineF> m_lines;
    std::vector<Text> m_texts;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& Engine() { return m_engine; }

protected:
    // Reports a square of the painted icon size at 96 dpi with a pixel ratio of 1, so drawing code
    // sees the same geometry as on a real icon.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric)
        {
        case PdmWidth:
        case PdmHeight:
            return kPaintedIconSize;
        case PdmWidthMM:
        case PdmHeightMM:
            return 7;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The same 1:1 ratio, expressed in Qt's scaled form.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Mutable because paintEngine() is const but must hand out a non-const engine.
    mutable RecordingEngine m_engine;
};

// Drops lines of length 0.001 or less, so zero-length strokes do not change the counts.
std::vector<QLineF> NonDegenerate(const std::vector<QLineF>& lines)
{
    std::vector<QLineF> kept;
    for (const QLineF& line : lines)
        if (line.length() > 0.001)
            kept.push_back(line);
    return kept;
}

bool Near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

} // namespace

TEST(MainWindowIconsTable, EveryKindMapsToItsFileOrToNothing)
{
    // Index = kind; empty for the painted kinds and the first number past the table.
    const char* const expected[] = {
        "file-open.svg", "file-new.svg", "file-save.svg", "file-save-as.svg", "file-import.svg",
        "file-export.svg", "", "file-export-selection.svg", "", "",
        "geometry-box.svg", "geometry-box.svg", "geometry-cylinder.svg", "geometry-sphere.svg",
        "draw-line.svg", "draw-circle.svg", "draw-arc.svg", "draw-rectangle.svg", "draw-ellipse.svg",
        "draw-bezier.svg", "draw-bspline.svg", "draw-polygon.svg", "geometry-polyhedron.svg",
        "geometry-cone.svg", "geometry-torus.svg", "geometry-sphere.svg", "edit-copy.svg",
        "edit-delete.svg", "edit-move.svg", "edit-mirror.svg", "edit-extrude.svg", "edit-revolve.svg",
        "edit-offset.svg", "edit-fillet.svg", "edit-chamfer.svg", "edit-array.svg",
        "edit-circular-array.svg", "boolean-unite.svg", "boolean-common.svg", "boolean-subtract.svg",
        "boolean-chop.svg", "edit-undo.svg", "edit-redo.svg", "view-reset.svg", "view-xy.svg",
        "view-xz.svg", "view-yx.svg", "view-zx.svg", "view-zy.svg", "view-iso.svg", "edit-scale.svg",
        "edit-slice.svg", "edit-sweep.svg", "edit-loft.svg", "edit-shell.svg", "edit-split.svg",
        "edit-draft.svg", ""};
    // 58 entries cover kinds 0 to 57.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), 58u);
    for (int kind = 0; kind <= 57; ++kind)
    {
        SCOPED_TRACE(kind);
        const QString file = QString::fromLatin1(expected[kind]);
        EXPECT_EQ(IconResourcePath(static_cast<IconKind>(kind)), file.isEmpty() ? QString() : kIconFolder + file);
    }
    // Kinds outside the table on either side give an empty path.
    EXPECT_TRUE(IconResourcePath(static_cast<IconKind>(1000)).isEmpty());
    EXPECT_TRUE(IconResourcePath(static_cast<IconKind>(-1)).isEmpty());
}

TEST(MainWindowIconsResources, EveryFileOfTheTableExistsAndRendersAtToolbarSize)
{
    ovra_test::GuiApplication();
    QSet<QString> paths;
    for (int kind = 0; kind <= IconKind_Draft; ++kind)
    {
        const QString path = IconResourcePath(static_cast<IconKind>(kind));
        if (path.isEmpty())
            continue;
        paths.insert(path);
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFile::exists(path));
        const QPixmap pixmap = QIcon(path).pixmap(kPaintedIconSize, kPaintedIconSize);
        // An empty pixmap here means Qt's SVG icon engine (libqt6svg6) is missing.
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(kPaintedIconSize, kPaintedIconSize));
        EXPECT_GT(OpaquePixels(pixmap.toImage()), 0);
    }
    // Kinds 0 to 56 of the table hold 54 non-empty entries. geometry-box.svg and
    // geometry-sphere.svg each appear twice, which leaves 52 distinct paths.
    EXPECT_EQ(paths.size(), 52);

    // Nothing else ships beside them but the program's own two icons.
    const QStringList shipped = QDir(kIconFolder).entryList(QDir::Files);
    // 54 files: the 52 table files plus the two program icons.
    EXPECT_EQ(shipped.size(), 54);
    EXPECT_TRUE(shipped.contains(QStringLiteral("CAD.png")));
    EXPECT_TRUE(shipped.contains(QStringLiteral("app-logo.svg")));
}

TEST(MainWindowIconsResources, TheProgramIconsLoad)
{
    ovra_test::GuiApplication();
    const QImage cad(kIconFolder + QStringLiteral("CAD.png"));
    ASSERT_FALSE(cad.isNull());
    // The PNG icon has a fixed 32 by 32 size.
    EXPECT_EQ(cad.size(), QSize(32, 32));
    EXPECT_GT(OpaquePixels(cad), 0);

    const QString logo = kIconFolder + QStringLiteral("app-logo.svg");
    QImageReader reader(logo);
    // The reader must detect the logo as SVG, so it loads through the SVG image plugin.
    EXPECT_EQ(reader.format(), QByteArray("svg"));
    const QPixmap pixmap = QIcon(logo).pixmap(64, 64);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_GT(OpaquePixels(pixmap.toImage()), 100);
}

TEST(MainWindowIconsPainted, ApplyActionIconGivesThePaintedTileForTheKindsWithoutAFile)
{
    ovra_test::GuiApplication();
    const IconColors colors;
    // Kind 57 has no file and no drawing, so it serves as the bare tile; the empty-drawing test
    // checks this tile too.
    const QImage tileOnly = IconImage(CreateToolbarIcon(static_cast<IconKind>(57)));
    std::vector<QImage> drawn;
    for (IconKind kind : {IconKind_ReplayScript, IconKind_SingleSelect, IconKind_BoxSelect})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        QAction action;
        ApplyActionIcon(&action, kind);
        const QImage image = IconImage(action.icon());
        ASSERT_EQ(image.size(), QSize(kPaintedIconSize, kPaintedIconSize));
        // The action gets exactly the icon that CreateToolbarIcon paints for the same kind.
        EXPECT_EQ(image, IconImage(CreateToolbarIcon(kind)));

        // Transparent corners: on a dark toolbar only the rounded tile shows.
        for (const QPoint corner : {QPoint(0, 0), QPoint(27, 27), QPoint(2, 2), QPoint(25, 2), QPoint(2, 25), QPoint(25, 25)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
        // Inside the tile, left of the drawing: the tile's own fill.
        EXPECT_EQ(QColor(image.pixel(4, 14)), colors.fill);
        // The frame darkens the tile's edge.
        EXPECT_LT(QColor(image.pixel(2, 14)).red(), colors.fill.red());
        // And something is drawn on it.
        EXPECT_NE(image, tileOnly);
        drawn.push_back(image);
    }
    // All three drawings differ pairwise, so no kind falls back to another kind's picture.
    EXPECT_NE(drawn[0], drawn[1]);
    EXPECT_NE(drawn[1], drawn[2]);
    EXPECT_NE(drawn[0], drawn[2]);

    // The single-selection tool's warm dot sits at the lower right of the drawing area.
    const QColor dot(drawn[1].pixel(18, 18));
    // A tolerance of 12 per channel allows for antialiasing at the edge of the dot.
    EXPECT_NEAR(dot.red(), colors.warm.red(), 12);
    EXPECT_NEAR(dot.green(), colors.warm.green(), 12);
    EXPECT_NEAR(dot.blue(), colors.warm.blue(), 12);
}

TEST(MainWindowIconsPainted, BothReplayExportsShareOneIconAndFileKindsShowTheirFile)
{
    ovra_test::GuiApplication();
    QAction stepReplay;
    QAction replay;
    ApplyActionIcon(&stepReplay, IconKind_ReplayScript);
    ApplyActionIcon(&replay, IconKind_ReplayScript);
    // Two actions given the same kind get identical images.
    EXPECT_EQ(IconImage(stepReplay.icon()), IconImage(replay.icon()));

    for (IconKind kind : {IconKind_FileOpen, IconKind_FileSave, IconKind_Unite})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        QAction action;
        ApplyActionIcon(&action, kind);
        const QImage image = IconImage(action.icon());
        // File kinds show their resource file, rendered exactly as loading that file directly
        // would.
        EXPECT_EQ(image, IconImage(QIcon(IconResourcePath(kind))));
        EXPECT_GT(OpaquePixels(image), 0);
    }
}

TEST(MainWindowIconsPainted, ANullActionIsIgnored)
{
    ovra_test::GuiApplication();
    // A null action is accepted for both file and painted kinds without a crash.
    ApplyActionIcon(nullptr, IconKind_FileOpen);
    ApplyActionIcon(nullptr, IconKind_SingleSelect);
    SUCCEED();
}

TEST(MainWindowIconsPainted, AnEmptyDrawingLeavesTheTile)
{
    ovra_test::GuiApplication();
    const QImage tile = IconImage(MakePaintedIcon(IconDrawing()));
    EXPECT_EQ(tile, IconImage(CreateToolbarIcon(static_cast<IconKind>(57))));
    // With nothing drawn, the centre keeps the tile's fill.
    EXPECT_EQ(QColor(tile.pixel(14, 14)), IconColors().fill);
}

TEST(MainWindowIconsPainted, TheStpLettersAreThreePixelsHighAndBold)
{
    ovra_test::GuiApplication();
    RecordingDevice device;
    QPainter painter(&device);
    // Drawing goes into the recording device, so the test sees the text and line calls instead of
    // pixels.
    DrawToolbarIconKind(painter, PaintedIconDrawingArea(), IconColors(), IconKind_ReplayScript);
    painter.end();

    const auto& texts = device.Engine().m_texts;
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("STP"));
    // The letters use a 3-pixel size and a bold weight.
    EXPECT_EQ(texts[0].font.pixelSize(), 3);
    EXPECT_EQ(texts[0].font.weight(), QFont::Bold);
    // The upward arrow: its shaft and two head strokes.
    EXPECT_EQ(NonDegenerate(device.Engine().m_lines).size(), 3u);
}

TEST(MainWindowIconsPainted, AnArrowHasAHeadOnlyWhenItsEndsDiffer)
{
    ovra_test::GuiApplication();
    {
        RecordingDevice device;
        QPainter painter(&device);
        // The arrow points straight up, from y 20 to y 10. The head strokes therefore start at
        // (10,10) and end at y 15, three pixels to either side.
        DrawIconArrow(painter, QPointF(10, 20), QPointF(10, 10), Qt::black);
        painter.end();
        const std::vector<QLineF> lines = NonDegenerate(device.Engine().m_lines);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(Near(lines[0].p1(), QPointF(10, 20)) && Near(lines[0].p2(), QPointF(10, 10)));
        // Five pixels back along the shaft, three to either side.
        EXPECT_TRUE(Near(lines[1].p1(), QPointF(10, 10)));
        EXPECT_TRUE(Near(lines[1].p2(), QPointF(13, 15)));
        EXPECT_TRUE(Near(lines[2].p2(), QPointF(7, 15)));
    }
    {
        RecordingDevice device;
        QPainter painter(&device);
        DrawIconArrow(painter, QPointF(12, 12), QPointF(12, 12), Qt::black);
        painter.end();
        // With equal ends, at most one line is drawn, and it has zero length.
        EXPECT_LE(device.Engine().m_lines.size(), 1u);
        EXPECT_TRUE(NonDegenerate(device.Engine().m_lines).empty());
    }
}

} // namespace test_main_window_icons_cpp
