#include "app/FaultGuard.h"

#include <csetjmp>

namespace {

// Layout fixed by the system: the record is what fs:0 points at.
struct Registration {
  Registration* next;
  EXCEPTION_DISPOSITION(__cdecl* handler)(EXCEPTION_RECORD*, void*, CONTEXT*, void*);
};

struct GuardFrame {
  Registration record;  // first: the handler finds the frame from it
  jmp_buf landing;
  DWORD faultCode;
};

// The frame whose call faulted last on this thread, for the landing function.
thread_local GuardFrame* t_faulted = nullptr;

Registration* ReadChain() {
  Registration* head;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

void WriteChain(Registration* head) { __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

bool IsProcessorFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
      return true;
    default:
      return false;
  }
}

// Runs on the faulting thread after the handler returned: leaves the helper's
// frames for the point taken before the call.
extern "C" __attribute__((noreturn, used)) void GuardLanding() { longjmp(t_faulted->landing, 1); }

EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT* context, void*) {
  constexpr DWORD kUnwinding = 0x2 | 0x4;  // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND
  if ((record->ExceptionFlags & kUnwinding) != 0 || !IsProcessorFault(record->ExceptionCode))
    return ExceptionContinueSearch;
  auto* frame = static_cast<GuardFrame*>(establisher);
  frame->faultCode = record->ExceptionCode;
  t_faulted = frame;
  // Continue in the landing function on a clean, aligned part of the stack
  // below the faulting frame, as if it had been called.
  context->Esp = (context->Esp - 64) & ~static_cast<DWORD>(15);
  context->Esp -= sizeof(DWORD);
  context->Eip = reinterpret_cast<DWORD>(&GuardLanding);
  // The fault may have left the floating-point unit with a pending exception.
  context->FloatSave.StatusWord &= ~0xFFu;
  return ExceptionContinueExecution;
}

}  // namespace

bool CallGuarded(void (*function)(void*), void* argument, DWORD* faultCode) {
  GuardFrame frame;
  frame.record.handler = GuardHandler;
  frame.faultCode = 0;
  frame.record.next = ReadChain();
  if (setjmp(frame.landing) == 0) {
    WriteChain(&frame.record);
    function(argument);
    WriteChain(frame.record.next);
    return true;
  }
  // Back from a fault: drop every record the helper left above ours.
  WriteChain(frame.record.next);
  if (faultCode != nullptr) *faultCode = frame.faultCode;
  return false;
}
