#pragma once
// Public header of the object module: game objects, components, behaviours and their
// lifecycle, transforms, weak handles, scenes, calls by name, Instantiate, find, tags and
// layers, the class registry and the field visitor. Other code includes only this header.
//
// Ownership: a Scene owns its root GameObjects, a GameObject owns its children (through its
// Transform) and its Components. Game code holds raw pointers only for the current call and
// Ref<T> across frames. Memory of destroyed objects is freed at the end of Engine::Step.
//
// Exceptions escaping any step, routine, call by name or SafeCall are logged at error level
// with the object's name and end only that call.
#include "engine/object/behaviour.h"    // Behaviour: lifecycle steps, routines, invokes, calls by name
#include "engine/object/component.h"    // Component, StepBit
#include "engine/object/declare.h"      // ENGINE_BEHAVIOUR, ENGINE_COMPONENT, ENGINE_EXECUTION_ORDER
#include "engine/object/fields.h"       // FieldVisitor, Strategy, ENGINE_STRATEGY
#include "engine/object/find.h"         // FindObjectOfType, FindObjectsOfType
#include "engine/object/game_object.h"  // GameObject, GetComponent and its kin
#include "engine/object/instantiate.h"  // Instantiate
#include "engine/object/methods.h"      // MethodArg, MethodTable, MethodRegistrar
#include "engine/object/ref.h"          // Object, Ref<T>, Destroy, DontDestroyOnLoad
#include "engine/object/registry.h"     // ComponentRegistry
#include "engine/object/safe_call.h"    // SafeCall, ForEachBehaviour, IsDispatchable
#include "engine/object/scene.h"        // Scene, ConstructionScope
#include "engine/object/tags.h"         // Tags, LayerMask
#include "engine/object/transform.h"    // Transform, AffineMatrix, Space
