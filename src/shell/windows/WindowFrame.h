#pragma once

class QWidget;

// Helpers for the shell's child windows inside the main window's MDI area.
namespace frame {

// The window's frame takes exactly the size its contents ask for (a fixed dialog border).
void fitToContents(QWidget* w);
// Places the window's frame with its lower edge on the middle line of the client area,
// centred across it.
void placeAboveMiddle(QWidget* w);

}  // namespace frame
