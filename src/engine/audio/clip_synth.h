#pragma once
// Private to the audio module: turning a clip description (JSON) into PCM.
//
// A description, every field optional unless marked:
//
//   {
//     "kind": "clip",
//     "channels": 1,               1 (mono) or 2 (stereo)
//     "gain": 1.0,                 applied to the sum; the result is clamped to [-1, 1]
//     "duration": 0.5,             seconds; default: where the last layer or track ends
//     "layers": [                  tones laid over each other
//       { "wave": "square",        required: sine, square, saw, triangle or noise
//         "frequency": 880,        Hz (required except for noise, where it sets the rate
//                                  at which new random values are drawn)
//         "frequencyEnd": 220,     Hz at the end of the layer: a sweep
//         "sweep": "exponential",  or "linear"
//         "duty": 0.5,             square only: the high part of each period, (0, 1)
//         "volume": 1.0,
//         "start": 0.0,            seconds from the clip's start
//         "duration": 0.3,         seconds; default: to the end of the clip
//         "pan": 0.0,              stereo only, -1 (left) to 1 (right)
//         "envelope": { "attack": 0.005, "decay": 0.0, "sustain": 1.0, "release": 0.01 } }
//     ],
//     "sequence": {                notes in time, for music loops
//       "tempo": 120,              beats per minute
//       "tracks": [
//         { "wave": "triangle", "duty": 0.5, "volume": 0.3, "pan": 0, "envelope": {...},
//           "gate": 0.9,           part of each note's length that sounds, (0, 1]
//           "start": 0.0,          seconds
//           "notes": "C4:1 E4 G4:0.5 C4+E4+G4:2 R:1" }
//       ]
//     }
//   }
//
// A note is one pitch or a chord of pitches joined by "+", each a letter A-G, an optional
// "#" or "b" and an octave 0-8 (A4 = 440 Hz), or "R" / "-" for a rest; ":beats" gives its
// length (default 1 beat). The envelope covers each layer or note: attack to full level,
// decay to the sustain level, and the release ending exactly at the layer's end.
//
// Unknown fields are errors (they are most often typos). Rendering is deterministic: noise
// comes from a fixed seed per layer.
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/scene/description.h"

namespace engine::audio {

using content::Json;

// Longest clip a description may ask for, so a slip of the pen cannot eat the memory.
inline constexpr double kMaxClipSeconds = 600.0;
// Most sounding time all layers and notes of one clip may add up to (chords count each
// pitch), which bounds the work of rendering it.
inline constexpr double kMaxToneSeconds = 3600.0;

// Renders the description, calling content::Fail at the first thing it rejects (run it
// inside content::ReadDescription).
std::shared_ptr<AudioClip> RenderDescription(const Json& description, std::string name);

// Reads "<resourcePath>.json" under the content root. False with `error` set (naming the
// file) when the path is invalid, the file is missing (`missing` set) or unreadable.
bool ReadContentFile(std::string_view resourcePath, std::string& text, std::string& fileKey,
                     bool& missing, std::string* error);

// "Audio/Click.json", as shown in messages.
std::string ShownName(std::string_view resourcePath);

}  // namespace engine::audio

namespace engine::detail {
// Lets the module fill in what AudioClip::Create does not take.
struct AudioClipAccess {
    static void SetLoaded(AudioClip& clip, std::string resourcePath, bool placeholder) {
        clip.resourcePath_ = std::move(resourcePath);
        clip.placeholder_ = placeholder;
    }
};
}  // namespace engine::detail
