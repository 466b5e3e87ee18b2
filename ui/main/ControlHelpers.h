#pragma once
// Small helpers shared by the main window's pages: option groups, combo look-ups, colours.
#include <QColor>
#include <QList>
#include <QString>

class QComboBox;
class QRadioButton;
class QWidget;

// The index of the first checked button of an option group, in the group's order; 0 when none.
int GetOptionIndex(const QList<QRadioButton*>& group);

// The position (from 0) of the last entry equal to text (exact, case-sensitive); 0 when none,
// which callers cannot tell apart from a match at position 0.
int FindComboIndex(const QComboBox* combo, const QString& text);

// Packed colour red + green*256 + blue*65536 <-> QColor.
int packRgb(int red, int green, int blue);
QColor colorFromPacked(int packed);

// Fills a widget's own background with a colour (frames, swatches, the window), keeping the
// greyed text of its disabled controls readable on it (DisabledText.h).
void paintBackground(QWidget* w, const QColor& c);
QColor backgroundOf(const QWidget* w);

// Colours of the window and of every page frame.
inline const QColor kWindowColor(255, 255, 204);
inline const QColor kFrameColor(255, 204, 153);

class QGroupBox;
class QLayout;
// A page frame: a titled group box in the frame colour.
QGroupBox* makeFrame(const QString& objectName, const QString& title, QWidget* parent = nullptr);
class SpinField;
// A spin field with its own caption label at its left (the label is named objectName + "_caption").
QLayout* withCaption(SpinField* field, int labelWidth = 0);

#include <optional>
struct AppContext;
// Shows the colour dialog (CColorDialog) for `owner` starting at a packed colour; the chosen
// packed colour, or nothing when cancelled.
std::optional<int> pickColor(const AppContext& ctx, QWidget* owner, int packed);
