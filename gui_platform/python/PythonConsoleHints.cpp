// Usage hints for shorthand calls that failed: which call it was, and what its arguments
// should have been.

#include "PythonScriptWidget.h"

#include <QCoreApplication>

#include <functional>

namespace {

// Strings are looked up under the PythonScriptWidget translation context.
QString Tr(const char* text)
{
    return QCoreApplication::translate("PythonScriptWidget", text);
}

// Joins the lines with newlines and adds none after the last line.
QString Lines(std::initializer_list<QString> lines)
{
    return QStringList(lines).join(QLatin1Char('\n'));
}

// True when the whole piece reads as a double, e.g. "20", "-1.5" or "1e3"; an empty piece or an
// expression such as "(2+3)" is not a number.
bool IsNumber(const QString& piece)
{
    bool ok = false;
    piece.toDouble(&ok);
    return ok;
}

// The 1-based position of the first piece among the first count that is no number; 0 when
// all are numbers.
int FirstNonNumber(const QStringList& pieces, int count)
{
    // Stops at whichever ends first, count or the pieces; for ["1", "a", "3"] and count 3 it
    // returns 2.
    for (int i = 0; i < count && i < pieces.size(); ++i)
        if (!IsNumber(pieces[i]))
            return i + 1;
    return 0;
}

// position is the 1-based index returned by FirstNonNumber.
QString NotANumber(int position, const QString& usage, const QString& example)
{
    return Lines({Tr("[Error] Parameter %1 must be a number").arg(position), usage, example});
}

// box, cylinder and cone: a least and a most count, then numbers for the required ones.
QString CountedPrimitiveHint(const QStringList& pieces, int required, int most,
                             const QString& tooFew, const QString& tooMany, const QString& usage,
                             const QString& example, const QString& longExample)
{
    // Checks run in order: too few, too many, then only the required pieces are tested for
    // numbers. The optional x, y and z are never checked, so box(1, 2, 3, a) gives no hint.
    const int n = static_cast<int>(pieces.size());
    if (n < required)
        return Lines({tooFew, usage, example});
    // The too-many message carries the long example that shows every optional argument.
    if (n > most)
        return Lines({tooMany, usage, longExample});
    if (const int position = FirstNonNumber(pieces, required))
        return NotANumber(position, usage, example);
    return QString();
}

// radiusIndex locates radius and sweepRadius: 0 for torus and 3 for torus_at, both within the
// required pieces. Reading them is therefore in range once the count check has passed. Both forms
// stop at 8 pieces, the required ones plus the position and angle extras.
QString TorusHint(const QStringList& pieces, const QString& name, int required, int radiusIndex,
                  const QString& tooFew, const QString& usage, const QString& example,
                  const QString& longExample)
{
    const int n = static_cast<int>(pieces.size());
    if (n < required)
        return Lines({tooFew, usage, example});
    if (n > 8)
        return Lines({Tr("[Error] %1() accepts at most 8 parameters").arg(name), usage, longExample});
    if (const int position = FirstNonNumber(pieces, required))
        return NotANumber(position, usage, example);
    // Reached only when all required pieces are numbers, so these reads succeed.
    const double radius = pieces[radiusIndex].toDouble();
    const double sweepRadius = pieces[radiusIndex + 1].toDouble();
    // torus(50, 60) passes the sign test but fails the next one, since 60 >= 50.
    if (radius <= 0.0 || sweepRadius <= 0.0)
        return Lines({Tr("[Error] %1() requires positive radius and sweepRadius").arg(name), example});
    if (sweepRadius >= radius)
        return Lines({Tr("[Error] %1() requires radius > sweepRadius to keep the torus renderable").arg(name),
                      example});
    return QString();
}

QString BooleanHint(const QStringList& pieces, const QString& name, const QStringList& usages)
{
    // Zero, one or two pieces give no hint; only three or more do.
    if (pieces.size() < 3)
        return QString();
    // The error line comes first, followed by every usage line for the operation.
    QStringList lines{Tr("[Error] %1() accepts 0, 1(list) or 2 parameters").arg(name)};
    lines << usages;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Works on one line: the name is the text before the first '(', and one closing ')' at the very
// end is dropped. For "  box(100, (2+3), 20) " the name is box and the pieces are 100, (2+3) and
// 20, so the hint reports parameter 2 as no number.
QString PythonScriptWidget::shorthandHint(const QString& line)
{
    const QString trimmed = line.trimmed();
    const qsizetype open = trimmed.indexOf(QLatin1Char('('));
    // Without a '(' the line is no call and gets no hint.
    if (open < 0)
        return QString();
    const QString name = trimmed.left(open).trimmed();
    QString arguments = trimmed.mid(open + 1);
    if (arguments.endsWith(QLatin1Char(')')))
        arguments.chop(1);

    QStringList pieces;
    // Only parentheses change the depth; square brackets and quotes do not, so a comma inside them
    // still splits.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QChar c = arguments[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            // Each piece is trimmed, so spaces around commas do not affect the number checks.
            pieces << arguments.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    const QString last = arguments.mid(start);
    // An empty tail is dropped, so box() gives no pieces and box(1,) gives one, while an empty
    // middle piece as in box(1,,2) is kept.
    if (!last.isEmpty())
        pieces << last.trimmed();
    return shorthandArgumentHint(name, pieces);
}

// Matches the name exactly against each shorthand in turn and returns the first hint found. An
// empty string means either that the arguments passed the checks or that no rule covers the name.
QString PythonScriptWidget::shorthandArgumentHint(const QString& name, const QStringList& pieces)
{
    const int n = static_cast<int>(pieces.size());
    // box needs length, width and height and allows up to three more for the position.
    if (name == QLatin1String("box"))
        return CountedPrimitiveHint(
            pieces, 3, 6, Tr("[Error] box() requires at least 3 parameters: length, width, height"),
            Tr("[Error] box() accepts at most 6 parameters"),
            Tr("Usage: box(length, width, height, [x=0], [y=0], [z=0])"), Tr("Example: box(100, 200, 20)"),
            Tr("Example: box(100, 200, 20, 10, 20, 30)"));
    if (name == QLatin1String("box_at")) {
        const QString usage = Tr("Usage: box_at(x, y, z, length, width, height)");
        const QString example = Tr("Example: box_at(10, 20, 30, 100, 200, 20)");
        // The _at forms have no optional arguments, so the count must be exactly 6.
        if (n != 6)
            return Lines({Tr("[Error] box_at() requires exactly 6 parameters: x, y, z, length, width, height"),
                          usage, example});
        if (const int position = FirstNonNumber(pieces, 6))
            return NotANumber(position, usage, example);
        return QString();
    }
    // cylinder requires radius and height and allows up to 5 pieces.
    if (name == QLatin1String("cylinder"))
        return CountedPrimitiveHint(
            pieces, 2, 5, Tr("[Error] cylinder() requires at least 2 parameters: radius, height"),
            Tr("[Error] cylinder() accepts at most 5 parameters"),
            Tr("Usage: cylinder(radius, height, [x=0], [y=0], [z=0])"), Tr("Example: cylinder(50, 100)"),
            Tr("Example: cylinder(50, 100, 10, 20, 30)"));
    if (name == QLatin1String("sphere")) {
        const QString usage = Tr("Usage: sphere(radius, [x=0], [y=0], [z=0])");
        const QString example = Tr("Example: sphere(30)");
        // sphere() gives n == 0, since an empty argument list yields no pieces.
        if (n < 1)
            return Lines({Tr("[Error] sphere() requires at least 1 parameter: radius"), usage, example});
        if (n > 4)
            return Lines({Tr("[Error] sphere() accepts at most 4 parameters"), usage,
                          Tr("Example: sphere(30, 10, 20, 30)")});
        // Only the radius is checked for being a number; the position is not.
        if (!IsNumber(pieces[0]))
            return Lines({Tr("[Error] Parameter radius must be a number"), usage, example});
        return QString();
    }
    // For torus, radius and sweepRadius are required at indices 0 and 1.
    if (name == QLatin1String("torus"))
        return TorusHint(pieces, name, 2, 0,
                         Tr("[Error] torus() requires at least 2 parameters: radius, sweepRadius"),
                         Tr("Usage: torus(radius, sweepRadius, [x=0], [y=0], [z=0], [angle1=-180], "
                            "[angle2=180], [angle3=360])"),
                         Tr("Example: torus(50, 20)"), Tr("Example: torus(50, 20, 10, 20, 30, 0, 180, 360)"));
    // torus_at puts x, y and z first, so radius and sweepRadius sit at indices 3 and 4.
    if (name == QLatin1String("torus_at"))
        return TorusHint(pieces, name, 5, 3,
                         Tr("[Error] torus_at() requires at least 5 parameters: x, y, z, radius, sweepRadius"),
                         Tr("Usage: torus_at(x, y, z, radius, sweepRadius, [angle1=-180], [angle2=180], "
                            "[angle3=360])"),
                         Tr("Example: torus_at(10, 20, 30, 50, 20)"),
                         Tr("Example: torus_at(10, 20, 30, 50, 20, 0, 180, 360)"));
    // cone needs radius1, radius2 and height, with up to three position arguments.
    if (name == QLatin1String("cone"))
        return CountedPrimitiveHint(
            pieces, 3, 6, Tr("[Error] cone() requires at least 3 parameters: radius1, radius2, height"),
            Tr("[Error] cone() accepts at most 6 parameters"),
            Tr("Usage: cone(radius1, radius2, height, [x=0], [y=0], [z=0])"), Tr("Example: cone(30, 10, 50)"),
            Tr("Example: cone(30, 10, 50, 10, 20, 30)"));
    if (name == QLatin1String("cone_at")) {
        const QString usage = Tr("Usage: cone_at(x, y, z, radius1, radius2, height)");
        const QString example = Tr("Example: cone_at(10, 20, 30, 30, 10, 50)");
        if (n != 6)
            return Lines({Tr("[Error] cone_at() requires exactly 6 parameters: x, y, z, radius1, radius2, height"),
                          usage, example});
        if (const int position = FirstNonNumber(pieces, 6))
            return NotANumber(position, usage, example);
        return QString();
    }
    // The four boolean operations share BooleanHint and differ only in their usage lines.
    if (name == QLatin1String("unite"))
        return BooleanHint(pieces, name,
                           {Tr("Usage: unite() - Unite selected shapes"),
                            Tr("Usage: unite([\"shape1\", \"shape2\", ...]) - Unite specified shapes"),
                            Tr("Usage: unite(\"shape1\", \"shape2\") - Unite two specified shapes"),
                            Tr("Example: unite() or unite([\"box1\", \"sphere1\", \"roof\"])")});
    if (name == QLatin1String("subtract"))
        return BooleanHint(pieces, name,
                           {Tr("Usage: subtract() - Subtract selected shapes"),
                            Tr("Usage: subtract([\"shape1\", \"shape2\", ...]) - Subtract second+ from first"),
                            Tr("Usage: subtract(\"shape1\", \"shape2\") - Subtract shape2 from shape1"),
                            Tr("Example: subtract() or subtract([\"box1\", \"cut1\", \"cut2\"])")});
    if (name == QLatin1String("common"))
        return BooleanHint(pieces, name,
                           {Tr("Usage: common() - Find intersection of selected shapes"),
                            Tr("Usage: common([\"shape1\", \"shape2\", ...]) - Intersect all provided shapes"),
                            Tr("Usage: common(\"shape1\", \"shape2\") - Intersect two shapes"),
                            Tr("Example: common() or common([\"a\",\"b\",\"c\"])")});
    if (name == QLatin1String("chop"))
        return BooleanHint(pieces, name,
                           {Tr("Usage: chop() - Chop selected shapes"),
                            Tr("Usage: chop([\"shape1\", \"shape2\", ...]) - Chop first by others"),
                            Tr("Usage: chop(\"shape1\", \"shape2\") - Chop shape1 by removing intersection with shape2"),
                            Tr("Example: chop() or chop([\"box1\", \"sphere1\", \"tool\"])")});
    if (name == QLatin1String("rotate")) {
        // pieces[1] is the angle, since the shapes come first; it exists once n >= 2.
        if (n < 2 || n > 4)
            return Lines({Tr("[Error] rotate() accepts: rotate(shapes=None, angle_deg, axis=(x,y,z), base=(x,y,z))"),
                          Tr("Example: rotate([\"wheel\"], 90, (1,0,0), (0,0,0))")});
        // The angle message stands alone, without a usage or example line.
        if (!IsNumber(pieces[1]))
            return Tr("[Error] rotate(): angle_deg must be a number");
        return QString();
    }
    if (name == QLatin1String("scale")) {
        if (n < 1 || n > 3)
            return Lines({Tr("[Error] scale() accepts: scale(shapes=None, factor, base=(x,y,z))"),
                          Tr("Example: scale([\"body\"], 1.2, (0,0,0))")});
        // With a single piece there is no second piece to check, so the factor test waits for n >=
        // 2.
        if (n >= 2 && !IsNumber(pieces[1]))
            return Tr("[Error] scale(): factor must be a number");
        return QString();
    }
    // slice, shell and split are checked for their piece count only; a name that passes falls
    // through the remaining rules to an empty hint.
    if (name == QLatin1String("slice") && (n < 1 || n > 3))
        return Lines({Tr("[Error] slice() accepts: slice(shapes=None, base=(x,y,z), normal=(x,y,z))"),
                      Tr("Example: slice([\"body\"], (0,0,0), (0,0,1))")});
    if (name == QLatin1String("shell") && (n < 1 || n > 2))
        return Lines({Tr("[Error] shell() accepts: shell(shapes=None, thickness)"),
                      Tr("Example: shell([\"body\"], 2.0)")});
    if (name == QLatin1String("split") && (n < 1 || n > 3))
        return Lines({Tr("[Error] split() accepts: split(shapes=None, base=(x,y,z), normal=(x,y,z))"),
                      Tr("Example: split([\"body\"], (0,0,0), (0,0,1))")});
    if (name == QLatin1String("draft")) {
        // draft follows rotate: 2 to 4 pieces, with the angle as the second.
        if (n < 2 || n > 4)
            return Lines({Tr("[Error] draft() accepts: draft(shapes=None, angle_deg, base=(x,y,z), pull_dir=(x,y,z))"),
                          Tr("Example: draft([\"body\"], 3.0, (0,0,0), (0,0,1))")});
        if (!IsNumber(pieces[1]))
            return Tr("[Error] draft(): angle_deg must be a number");
        return QString();
    }
    // sweep and loft are only checked for too many pieces.
    if (name == QLatin1String("sweep") && n >= 3)
        return Lines({Tr("[Error] sweep() accepts: sweep(section=None, path=None)"),
                      Tr("Example: sweep('sectionProfile', 'pathCurve')")});
    // loft accepts up to three pieces.
    if (name == QLatin1String("loft") && n >= 4)
        return Lines({Tr("[Error] loft() accepts: loft(sections=None, solid=True, ruled=False)"),
                      Tr("Example: loft(['s1','s2','s3'], True, False)")});
    // Reached only by names that no earlier rule returned for. Any name starting with one of
    // these, such as CAD.createBox or CAD.sweep2Shape, gets the generic message whatever its
    // arguments are.
    static const char* const cadPrefixes[] = {"CAD.create", "CAD.unite", "CAD.subtract", "CAD.common",
                                              "CAD.chop", "CAD.sweep", "CAD.loft"};
    for (const char* prefix : cadPrefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return Lines({Tr("[Error] CAD function parameter error"), Tr("Check the number and type of parameters"),
                          Tr("Use help() to see available functions")});
    return QString();
}

// True when the trimmed line starts with a listed prefix. Most prefixes end in '(', so box(
// matches but boxes( and box (1) with a space do not. The CAD. entries have no '(', so any longer
// name sharing their start also matches.
bool PythonScriptWidget::isShorthandCall(const QString& line)
{
    static const QStringList prefixes = {
        "box(", "box_at(", "cylinder(", "sphere(", "torus(", "torus_at(", "cone(", "cone_at(",
        "unite(", "subtract(", "common(", "chop(", "rotate(", "scale(", "slice(", "shell(",
        "split(", "draft(", "sweep(", "loft(", "move(", "copy(", "array(", "circular_array(",
        "mirror(", "edit_box(", "edit_cylinder(", "edit_sphere(", "edit_cone(", "edit_torus(",
        "rename_shape(", "shape_volume(", "shape_area(", "shape_bbox(", "shape_distance(",
        "shape_angle(", "shape_mass_props(", "ref_plane(", "ref_plane_3pts(", "ref_plane_offset(",
        "ref_axis(", "ref_point(", "curvature_map(", "zebra_stripes(", "draft_analysis(",
        "min_radius(", "thickness_analysis(", "apply_coloring(", "clear_coloring(",
        "env_reflection(", "adjacency_continuity(", "curve_array(", "fill_pattern(", "set_view(",
        "view_iso(", "view_xy(", "view_xz(", "view_yx(", "view_zx(", "view_zy(", "fit_view(",
        "feature_params(", "rebuild_feature(", "list_features(", "CAD.createBox",
        "CAD.createCylinder", "CAD.createSphere", "CAD.createTorus", "CAD.createCone",
        "CAD.uniteShapes", "CAD.subtractShapes", "CAD.commonShapes", "CAD.chopShapes",
        "CAD.rotateShapes", "CAD.scaleShapes", "CAD.sliceShapes", "CAD.shellShapes",
        "CAD.splitShapes", "CAD.draftShapes", "CAD.sweepShape", "CAD.sweep2Shape",
        "CAD.loftShapes", "CAD.setView", "CAD.setISOView", "CAD.setXYView", "CAD.setXZView",
        "CAD.setYXView", "CAD.setZXView", "CAD.setZYView", "CAD.resetCameraView",
        "CAD.executeCommand(\"", "CAD.renameShape", "CAD.shapeVolume", "CAD.shapeArea",
        "CAD.shapeBoundingBox", "CAD.shapeDistance", "CAD.shapeAngle", "CAD.shapeMassProperties",
    };
    // Leading spaces are ignored, so an indented call still counts.
    const QString trimmed = line.trimmed();
    for (const QString& prefix : prefixes)
        if (trimmed.startsWith(prefix))
            return true;
    return false;
}
