#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

namespace pictavo {

class SidebarFolderRow;

// The library sidebar's section pieces, built the same way by every sidebar that lists files:
// the folder navigation row, the folders header, section captions, dividers and the show-more
// button turned spinner.
namespace SidebarSections {

// A 28-point row: the back row at the leading edge, then a plus button 2 points after it and 2
// points before the trailing edge.
QWidget *folderNavRow(SidebarFolderRow *back, std::function<void()> plus);
// A 22-point header: "フォルダ" 8 points in, a plus button 2 points from the trailing edge.
QWidget *folderSectionHeader(std::function<void()> plus);
// A 16-point caption (the text as given, not translated), 8 points in.
QWidget *sectionLabel(const QString &caption);
// A 1-point hairline inset 4 points on both sides.
QWidget *sectionDivider();
// The show-more button while more rows load: no title, disabled, a small spinner in its middle.
void spinnerizeShowMore(QAbstractButton *button);

} // namespace SidebarSections
} // namespace pictavo
