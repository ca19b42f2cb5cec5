// The pictures of the installer, drawn as functions of a point: a dusk landscape over a lake with layered
// mountains, a setting sun, a crescent moon, stars and a castle on a cliff; and the game's emblem.
// Only +, -, *, /, sqrt, floor and fabs are used (all exact in IEEE arithmetic), so the colours are the
// same on every machine.
#pragma once

struct Colour {
  double r, g, b;  // 0..255
};

// The landscape in background-picture coordinates: x 0..640 left to right, y 0..480 top to bottom.
Colour Landscape(double x, double y);

// The emblem in unit coordinates (-1..1, y downwards); alpha 0 outside the shield, 1 inside.
Colour Emblem(double x, double y, double* alpha);
