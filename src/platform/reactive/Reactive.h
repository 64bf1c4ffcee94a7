#pragma once

// The whole reactive layer in one include; suitable for a precompiled header.
//
// Timing rules, in short (each header says more):
// - Everything runs on the main thread. Subjects and published properties deliver synchronously,
//   in subscription order; operators without a scheduler pass values on synchronously.
// - Published<T> emits in will-set timing on every assignment (equal values too), and gives the
//   current value to each new subscriber.
// - Scheduler-based operators (receiveOn, delay, debounce, throttle, timers) always deliver on a
//   later turn, never inline, in order.
// - Dropping a token (or the owner holding it) cancels the pipeline, its timers and its queued
//   deliveries; a cancelled pipeline delivers nothing, not even a completion.

#include "AnyCancellable.h"
#include "AnyPublisher.h"
#include "CurrentValueSubject.h"
#include "MainLoopScheduler.h"
#include "PassthroughSubject.h"
#include "Published.h"
#include "Scheduler.h"
#include "Sources.h"
#include "Subscriber.h"
#include "VirtualScheduler.h"
#include "WeakOwner.h"
