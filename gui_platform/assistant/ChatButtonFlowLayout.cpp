/*
 * A QLayout that lays its items out left to right at their hinted sizes and starts a new line when
 * the next item would pass the right edge, so its height depends on its width. arrange does both
 * the measuring and the placing: heightForWidth calls it without placing, and setGeometry calls it
 * with placing. The layout owns its items and deletes them when it is destroyed.
 */
#include "ChatButtonFlowLayout.h"


#include <algorithm>

ChatButtonFlowLayout::ChatButtonFlowLayout(int spacing) : m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ChatButtonFlowLayout::~ChatButtonFlowLayout()
{
    // takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ChatButtonFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int ChatButtonFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* ChatButtonFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* ChatButtonFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int ChatButtonFlowLayout::spacing() const
{
    return m_spacing;
}

Qt::Orientations ChatButtonFlowLayout::expandingDirections() const
{
    // Nothing expands; items keep their hinted sizes.
    return {};
}

bool ChatButtonFlowLayout::hasHeightForWidth() const
{
    // Makes the parent ask heightForWidth, so wrapped lines get their height.
    return true;
}

int ChatButtonFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize ChatButtonFlowLayout::minimumSize() const
{
    // The largest item minimum, because in the narrowest case each item gets a line to itself.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize ChatButtonFlowLayout::sizeHint() const
{
    // All on one line when there is room for it.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? m_spacing : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void ChatButtonFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ChatButtonFlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the whole line gets the line to itself, shrunk to fit.
        const QSize hint = item->sizeHint();
        // For example, a hint of 120 in an 80-wide area gives 80; if the item's minimum is 100, it
        // gets 100 and passes the edge.
        const int width = std::max(std::min(hint.width(), area.width()), item->minimumSize().width());
        // The first item on a line never wraps, however wide it is.
        if (x > area.x() && x + width > area.x() + area.width()) {
            x = area.x();
            // The new line starts below the tallest item of the previous line.
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
        // The spacing after the last item on a line does no harm, because only the next item's fit
        // is tested.
        x += width + m_spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    const QMargins margins = contentsMargins();
    return y + lineHeight - rect.y() + margins.bottom();
}
