// The browser display: the canvas of the web page that runs the program
// (web/page.js), the framebuffer's size, one canvas pixel for each
// framebuffer pixel. The framebuffer is the size the page gives the
// canvas: the picture's, or the largest the page holds of its shape. Drawing colour white on black, or black on white when
// the screen request says invert.
//
// The page gives the module a `picture` with
//   start(width, height)   sizes the canvas for a picture of width x height
//                          pixels, or for a smaller one where the browser
//                          could not hold that many (the page says so);
//                          returns [width, height] of the canvas, or false
//                          when the page has none
//   show(pixels, width, height, ground, ink, title, name, description)
//                          puts the framebuffer's pixels on it (one byte
//                          each, 0 or 1, row after row), 0 in the colour
//                          `ground` and 1 in `ink`, each 0xRRGGBB; `title`
//                          names the picture where a window has its title
//                          (empty: the page's own name), `name` and
//                          `description` say in words what it shows, for
//                          whoever cannot see it (empty: nothing said)
//   alert(words)           says that a key's request was not done, and why
// Present when the page has given one. Keys come from the terminal layer's
// input stream, which the page fills from its terminal and from the canvas
// alike; Ctrl-C there is the break request.
#pragma once

#include "platform/display/display.h"

extern const DisplayDriver BrowserDisplayDriver;
