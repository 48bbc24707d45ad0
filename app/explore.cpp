/*
 * Runs the key loop over a picture already drawn: it waits for a batch of keys, applies them in
 * order to the shared Choice, Centre, Hidden and Construction, then redraws at most once. The
 * loop's own current centre outlives a change to another view, and is copied into Centre when the
 * central view is chosen or a move is accepted. Alerts follow the redraw, because
 * ConstructionLeftOut reports on the last picture drawn.
 */
#include "app/explore.h"

#include <string>

#include "app/picture.h"
#include "app/program.h"
#include "draw/draw.h"
#include "platform/graph/graph.h"
#include "platform/readkey/readkey.h"
#include "platform/terminal/terminal.h"
#include "projection/projection.h"

namespace {

constexpr Real Step = 10.0;

std::string Title() {
  std::string title = std::string("projections: ") + ViewName(Choice);
  // The central view shows its bare centre, as in "projections: central (150, 150, 120)";
  // ViewParameterWords would put "from" before it.
  title += Choice == 4 ? " " + CentreWords(Centre) : ViewParameterWords();
  return title;
}

// The centre moved by the key, or false for a key that moves nothing.
bool Moved(int key, CentrePoint& centre) {
  switch (key) {
    case KeyLeft: centre.X -= Step; return true;
    case KeyRight: centre.X += Step; return true;
    case KeyDown: centre.Y -= Step; return true;
    case KeyUp: centre.Y += Step; return true;
    case KeyPageDown: centre.Z -= Step; return true;
    case KeyPageUp: centre.Z += Step; return true;
    default: return false;
  }
}

bool Same(const CentrePoint& a, const CentrePoint& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

bool EndsExploring(int key) { return key == 'q' || key == KeyEscape; }

// Key h: show, dashed, hide, and round again.
HiddenMode NextHiddenMode(HiddenMode mode) {
  switch (mode) {
    case HiddenMode::Show: return HiddenMode::Dashed;
    case HiddenMode::Dashed: return HiddenMode::Hide;
    case HiddenMode::Hide: break;
  }
  return HiddenMode::Show;
}

}  // namespace

int Explore(const CommandLine& line) {
  CentrePoint current = line.haveCentre ? line.centre : Choice == 4 ? Centre : DefaultExploreCentre;
  // Each said once each time the picture comes to such a centre.
  bool hiddenLeftOut = HiddenEdgesLeftOut(), constructionLeftOut = ConstructionLeftOut();
  if (hiddenLeftOut) GraphAlert(LevelCentreWords);
  if (constructionLeftOut) GraphAlert(ConstructionLeftOutWords);
  for (;;) {
    SetPictureTitle(Title());
    const WaitResult wait = WaitForKeys(EndsExploring);
    if (wait.end == WaitEnd::Failed) {
      WriteErrorLine(ErrorSource::Program, wait.words);
      return 1;
    }
    if (wait.end != WaitEnd::Key) return 0;
    const uint8_t choiceBefore = Choice;
    const CentrePoint centreBefore = Centre;
    const HiddenMode hiddenBefore = Hidden;
    const bool constructionBefore = Construction;
    std::string refusal;
    for (const int key : wait.keys) {
      // Keys before an end key in the same batch have changed the globals by now, but get no
      // picture.
      if (EndsExploring(key)) return 0;
      if (key == 'h') {
        Hidden = NextHiddenMode(Hidden);
        continue;
      }
      if (key >= '1' && key <= '4') {
        Choice = static_cast<uint8_t>(key - '0');
        if (Choice == 4) Centre = current;
        continue;
      }
      if (key == '5') Choice = DimetricKind;
      if (key == '6' && line.haveOblique) Choice = ObliqueChoice(Slant);
      if (key == 'c') Construction = !Construction;
      if (key == '5' || key == '6' || key == 'c') continue;
      // Tried on a copy, so a refused move leaves current, Choice and Centre alone. A later
      // refusal in the batch replaces the words of this one.
      CentrePoint moved = current;
      if (!Moved(key, moved)) continue;
      const std::string why = PictureCentreRefusal(moved.X, moved.Y, moved.Z);
      if (!why.empty()) {
        refusal = "not moved to " + CentreWords(moved) + ": " + why;
        continue;
      }
      current = moved;
      Choice = 4;
      Centre = current;
    }
    // The test is against the state before the batch: in the central view, Right then Left takes X
    // from 150 to 160 and back, and nothing is redrawn.
    if (Choice != choiceBefore || !Same(Centre, centreBefore) || Hidden != hiddenBefore ||
        (Choice == 4 && Construction != constructionBefore)) {
      ClearDevice();
      DrawPicture();
    }
    if (!refusal.empty()) GraphAlert(refusal);
    const bool hiddenNow = HiddenEdgesLeftOut(), constructionNow = ConstructionLeftOut();
    // Only a change from false to true alerts, so further moves at the same level stay quiet.
    if (hiddenNow && !hiddenLeftOut) GraphAlert(LevelCentreWords);
    if (constructionNow && !constructionLeftOut) GraphAlert(ConstructionLeftOutWords);
    hiddenLeftOut = hiddenNow;
    constructionLeftOut = constructionNow;
  }
}
