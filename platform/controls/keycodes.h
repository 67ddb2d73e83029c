#pragma once

class QKeyEvent;

// The key codes the controls' keyDown signals carry, as the windows' key handlers know them: the old virtual
// key numbers. One table maps Qt's keys onto them (keycodes.cpp); the handlers name the few they act on.
namespace KeyCodes {

enum Code : int { Return = 13, Insert = 45, Delete = 46 };

// The code of the key pressed; 0 for a key without one. Letters are their upper-case character and digits
// theirs, whatever the shift state; the keypad's keys have codes of their own.
int of(const QKeyEvent* event);

}  // namespace KeyCodes
