/*
 * Keeps the solid as constant tables and copies them into a caller's point set and the global
 * EdgeTable and FaceTable. The two globals hold zeros until BuildModel runs, so it must come
 * before their readers; SolidVertex reads the constants and does not depend on it.
 */
#include "model/model.h"

std::array<Edge, EdgeCount> EdgeTable;
std::array<Face, FaceCount> FaceTable;

namespace {

constexpr Vertex Vertices[VertexCount] = {
    {0.0, 0.0, 0.0},   {0.0, 0.0, 60.0},   {80.0, 0.0, 60.0},  {80.0, 0.0, 0.0},
    {0.0, 80.0, 0.0},  {0.0, 80.0, 60.0},  {20.0, 80.0, 60.0}, {20.0, 80.0, 0.0},
    {20.0, 40.0, 60.0}, {20.0, 40.0, 0.0}, {80.0, 40.0, 60.0}, {80.0, 40.0, 0.0},
};

constexpr Edge Edges[EdgeCount] = {
    {1, 2}, {2, 3}, {3, 4},  {4, 1},  {5, 6},  {6, 7},   {7, 8},   {8, 5},   {1, 5},
    {2, 6}, {3, 11}, {4, 12}, {9, 7}, {10, 8}, {9, 10}, {9, 11}, {11, 12}, {10, 12},
};

// Four-cornered faces list four numbers; aggregate initialization sets the other two to 0.
constexpr Face Faces[FaceCount] = {
    {6, {1, 4, 12, 10, 8, 5}}, {6, {2, 3, 11, 9, 7, 6}}, {4, {1, 2, 3, 4}}, {4, {4, 3, 11, 12}},
    {4, {12, 11, 9, 10}},      {4, {10, 9, 7, 8}},       {4, {8, 7, 6, 5}}, {4, {5, 6, 2, 1}},
};

}  // namespace

// i is not checked and must be 1..12.
Vertex SolidVertex(int i) { return Vertices[i - 1]; }

void BuildModel(PointSet m) {
  // With w = 1.0 a 4 x 4 Transform adds its fourth row to the point in full, which is how it
  // translates.
  for (int i = 1; i <= VertexCount; ++i) Elem(m, i, 4) = 1.0;
  for (int i = 1; i <= VertexCount; ++i) {
    Elem(m, i, 1) = Vertices[i - 1].x;
    Elem(m, i, 2) = Vertices[i - 1].y;
    Elem(m, i, 3) = Vertices[i - 1].z;
  }
  for (int k = 1; k <= EdgeCount; ++k) EdgeTable[k - 1] = Edges[k - 1];
  for (int f = 1; f <= FaceCount; ++f) FaceTable[f - 1] = Faces[f - 1];
}
