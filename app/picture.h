// The whole picture of the program's globals on the graphics screen.
#pragma once

// The picture of Choice and Centre: the solid built into Model, the three
// principal views, the pictorial view and the frame. Model must be live.
void DrawPicture();
