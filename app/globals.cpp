// The program's globals, zero when it starts (program.h).
#include "app/program.h"

PointSet Model;
uint8_t Choice;
CentrePoint Centre;
ObliqueSlant Slant;
bool Construction;
HiddenMode Hidden;
SolidFigure Figure;
std::string FigureName;
int16_t GraphDriver;
int16_t GraphMode;
int16_t ErrorCode;
