#pragma once
// The 3D view's mouse, wheel and Shift input without any window system: camera moves,
// clicks through the pick, tool drags and the work step each finished tool action records.
// The Qt view (app/KestrinView.h) forwards its events here in device pixels, y downwards;
// drags are counted in logical pixels (the scene's pixel ratio).
#include <vector>

#include "scene/Scene.h"

class StepLog;

// What the input needs from the window system and the shell.
class ViewInputShell {
 public:
  virtual ~ViewInputShell() = default;
  // The GL pick at (x, y) (CCentigrade::Pick); the view makes its context current first.
  virtual bool Pick(int x, int y) = 0;
  // An object-select click made the model at this list row current.
  virtual void ShowCurrentModelRow(int /*row*/) {}
  // A drag changed the primitive or UV parameters whose fields the tool's panel shows.
  virtual void RefreshToolFields(ToolMode /*toolMode*/) {}
  // The lists and other views show the scene again (after paint, face delete and flip).
  virtual void UpdateAllViews() {}
};

// Buttons a mouse event reports held.
enum MouseButtons : unsigned int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

// One scale-drag move never scales the selection by a factor below this.
constexpr float kMinScaleDragFactor = 0.01f;

class ViewInput {
 public:
  ViewInput(CCentigrade& scene, StepLog& log, ViewInputShell& shell);

  void LButtonDown(int x, int y);
  void LButtonUp(int x, int y);
  void RButtonDown(int x, int y);
  void RButtonUp();
  // The middle button only pans; its press sets the point the pan starts from.
  void MButtonDown(int x, int y);
  void MouseMove(int x, int y, unsigned int buttons);
  // `delta` in the wheel's units (120 a notch).
  void MouseWheel(int delta);
  void ShiftKey(bool down);
  // The view lost the keyboard: a Shift released elsewhere must not keep clicks deselecting.
  void FocusLost();

  // Drag state.
  bool m_leftDown = false;
  bool m_rightDown = false;
  int m_lastPoint[2] = {0, 0};
  CVector m_dragTotal;  // what the drag has done so far, per tool
  bool m_pickHit = false;
  CString m_startPosition, m_startScale, m_startRotation;  // "%f,%f,%f" at button-down
  std::vector<float> m_extrudeDeltas;
  // The current model before the press's pick changed it: the clicks that make the hit model
  // current keep it in their step's text ("%d"; after the model for the face from an edge),
  // so that their undo makes it current again.
  int m_currentModelAtPress = -1;

 private:
  void LeftDrag(int x, int y, float dx, float dy);
  void MoveDrag(float dx, float dy);
  void ScaleDrag(float s, const int axisOfHandle[3]);
  void RecordAnyPanel(int x, int y);
  // (x, y): where the button went up (the polygon tool places its corner there).
  void RecordToolPanel(int x, int y);
  COperation* Record(StepType type, float p1, float p2, float p3, const CString& text = CString(),
                     const CString& text2 = CString());
  COperation* Record(StepType type, const CVector& v, const CString& text = CString());
  CString ModelBeforePress() const;

  CCentigrade& m_scene;
  StepLog& m_log;
  ViewInputShell& m_shell;
};
