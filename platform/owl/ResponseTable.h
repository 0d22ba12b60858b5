// Response tables: how menu commands, accelerators and control clicks reach a handler.
//
// A class lists (command or control number, member handler) pairs, searched in order, and
// falls back to its base class's table by calling the base's Find:
//
//   static const TResponseEntry<TZUBWindow> ResponseTable[] = {
//     {CM_ABOUT, &TZUBWindow::CmAbout}, {CM_CONFIGURE, &TZUBWindow::CmConfigure}, ...};
//   bool TZUBWindow::Find(TEventInfo& ev) {
//     return SearchResponseTable(this, ResponseTable, ev) || TFrameWindow::Find(ev);
//   }
//
// The handlers must be reachable where the table is defined (public members, or the table a
// static member of the class). Find only looks the event up; the layer calls the handler it
// recorded (TEventInfo::Dispatch) once Find has answered true.
#pragma once

#include "owl/OwlTypes.h"

#include <cstddef>
#include <functional>

class TWindow;

// An event being routed: the message (WM_COMMAND), the command or control number, the
// notification code (0 for clicks and menu commands). Find records the receiver and the
// handler found.
struct TEventInfo {
  UINT Msg = WM_COMMAND;
  int Id = 0;
  int NotifyCode = 0;
  TWindow* Object = nullptr;          // the receiver, recorded by the table search
  std::function<void()> Handler;      // the handler found, bound to the receiver

  TEventInfo() = default;
  TEventInfo(UINT msg, int id, int notifyCode = 0) : Msg(msg), Id(id), NotifyCode(notifyCode) {}
  // Calls the handler found; false when there was none.
  bool Dispatch() const {
    if (!Handler) return false;
    Handler();
    return true;
  }
};

template <class T>
struct TResponseEntry {
  int Id;                  // command or control number
  void (T::*Handler)();    // no arguments, no result
  int NotifyCode = 0;      // 0: a click or a menu command
};

// Records `self` as the receiver and searches `table` in order for the event's number.
template <class T, std::size_t N>
bool SearchResponseTable(T* self, const TResponseEntry<T> (&table)[N], TEventInfo& ev) {
  ev.Object = self;
  if (ev.Msg != WM_COMMAND) return false;
  for (const TResponseEntry<T>& entry : table) {
    if (entry.Id == ev.Id && entry.NotifyCode == ev.NotifyCode) {
      void (T::*handler)() = entry.Handler;
      ev.Handler = [self, handler] { (self->*handler)(); };
      return true;
    }
  }
  return false;
}
