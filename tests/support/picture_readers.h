// Reading picture files back in the tests, with readers that share nothing
// with the program's writers.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A grey picture: 0 black to 255 white, row after row, and how opaque each
// pixel is, 0 to 255.
struct Raster {
  int width = 0, height = 0;
  std::vector<int> grey;
  std::vector<int> alpha;
};

// The whole file; empty when it cannot be read.
std::string Read(const std::string& path);

// libpng's simplified reader, through 8-bit RGBA whatever the file holds.
bool ReadPng(const std::string& path, Raster& r);

// The binary PGM that pdftoppm writes: "P5", width, height, 255, bytes;
// every pixel opaque.
bool ReadPgm(const std::string& path, Raster& r);

// An XML document as libxml2 reads it (no network, no entities of a DTD):
// each element with its name (a prefix kept: "xml:space"), its attributes
// in order, the text directly inside it, and its child elements.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<XmlElement> children;

  // The value of attribute `key`, or empty.
  std::string Attribute(const std::string& key) const;
  // Every element below this one, at any depth, named `name`, in document
  // order.
  std::vector<const XmlElement*> All(const std::string& name) const;
};
bool ReadXml(const std::string& path, XmlElement& root);

// A word as pdftotext -bbox finds it on the first page: its text and its
// box in points, y downwards from the page's top.
struct PdfWord {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
// False, with what went wrong in `said`, when pdftotext fails or its words
// cannot be read.
bool ReadPdfWords(const std::string& path, std::vector<PdfWord>& words, std::string& said);
