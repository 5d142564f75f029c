#pragma once
// Public header of the UI module: rect transforms, canvases and canvas groups, graphics
// (image, raw image, text, polyline), controls (button, toggle, slider, input field), scroll
// views, layout groups, recycling and looping lists, the event system, and the shine and
// reflection effects over a graphic.
#include "engine/ui/canvas.h"          // Canvas, CanvasGroup, masks, the UI frame work
#include "engine/ui/effects.h"         // ShineEffect, ShinyReflectEffect over a graphic
#include "engine/ui/events.h"          // EventSystem, PointerEventData, handler interfaces
#include "engine/ui/graphics.h"        // Graphic, Image, RawImage, Text, UIPolyline
#include "engine/ui/layout.h"          // layout groups, LayoutElement, ContentSizeFitter
#include "engine/ui/lists.h"           // RecyclingList, LoopingList
#include "engine/ui/rect_transform.h"  // RectTransform, RectTransformUtility
#include "engine/ui/scroll_rect.h"     // ScrollRect
#include "engine/ui/selectables.h"     // Selectable, Button, Toggle(Group), Slider, InputField
#include "engine/ui/ui_event.h"        // UIEvent, PersistentCall
