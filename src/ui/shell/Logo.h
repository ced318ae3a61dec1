#pragma once

#include <QString>

class QPainter;

namespace qb::ui {

// The start-up logo: a raised black panel with a star burst, a four-pointed star and the program's
// name, drawn around the centre of a client area of the given size (the centre is at most 144
// pixels below the top). With 15 colours or fewer the accents are white (the small strokes black).
void drawLogo(QPainter& painter, int clientWidth, int clientHeight, bool manyColours);

// The two lines of credits of the logo and the about box.
QString logoCreditLine(int line);

}  // namespace qb::ui
