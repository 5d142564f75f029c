// Clip descriptions to PCM: parsing and validation, then oscillators, envelopes and sequences.
#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <sstream>
#include <vector>

#include "engine/scene/scene.h"

namespace engine::audio {

namespace {

using content::Fail;

// Stream formatting keeps messages short: 600.0 prints as "600", where std::to_string would give
// "600.000000".
std::string FormatNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A description object with the clip's ranged numbers.
class Fields : public content::DescriptionObject {
public:
    using DescriptionObject::DescriptionObject;

    // A number in [lo, hi] (lo excluded when loOpen).
    double Number(std::string_view key, double fallback, double lo, double hi,
                  bool loOpen = false) const {
        const Json* n = Get(key);
        // The fallback is returned without a range check, so callers can pass a value outside the
        // range to mean "not given", such as 0 for a duration that must be above 0.
        if (n == nullptr) return fallback;
        if (!n->is_number()) Fail(At(key), "must be a number");
        const double v = n->get<double>();
        const bool aboveLo = loOpen ? v > lo : v >= lo;
        if (!std::isfinite(v) || !aboveLo || v > hi) {
            Fail(At(key), FormatNumber(v) + " is out of range (" + (loOpen ? "above " : "from ") +
                              FormatNumber(lo) + " to " + FormatNumber(hi) + ")");
        }
        return v;
    }
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Times are in seconds and sustain is a level from 0 to 1. With the defaults a tone ramps up over
// 5 ms and down over 10 ms instead of jumping to and from full level.
struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double sustain = 1.0;
    double release = 0.01;
};

// Everything needed to render one sounding thing: a layer or one pitch of a note.
struct Tone {
    Wave wave = Wave::Sine;
    double frequency = 0.0;     // Hz; 0 for per-sample noise
    double frequencyEnd = 0.0;  // Hz at the end
    bool exponentialSweep = true;
    double duty = 0.5;
    double volume = 1.0;
    double start = 0.0;
    double duration = 0.0;
    double pan = 0.0;
    Envelope envelope;
    std::uint32_t seed = 1;
};

// Settings shared by a layer and a track.
struct Voicing {
    Wave wave = Wave::Sine;
    double duty = 0.5;
    double volume = 1.0;
    double pan = 0.0;
    Envelope envelope;
};

// The highest frequency the sample rate can carry, used as the upper limit for layer frequencies.
// It also means the phase moves by at most half a period per sample.
constexpr double kNyquist = kAudioSampleRate / 2.0;

Wave ParseWave(const Fields& f, bool required) {
    if (!f.Has("wave")) {
        if (required) Fail(f.pointer(), "needs a \"wave\"");
        return Wave::Sine;
    }
    const std::string w = f.Text("wave", "");
    if (w == "sine") return Wave::Sine;
    if (w == "square") return Wave::Square;
    if (w == "saw") return Wave::Saw;
    if (w == "triangle") return Wave::Triangle;
    if (w == "noise") return Wave::Noise;
    // Nothing is returned after this, so the function relies on Fail not coming back.
    Fail(f.At("wave"), "unknown wave " + Quoted(w) + " (sine, square, saw, triangle or noise)");
}

Envelope ParseEnvelope(const Fields& parent) {
    Envelope e;
    const Json* n = parent.Get("envelope");
    if (n == nullptr) return e;
    Fields f(*n, parent.At("envelope"), {"attack", "decay", "sustain", "release"});
    e.attack = f.Number("attack", e.attack, 0.0, kMaxClipSeconds);
    e.decay = f.Number("decay", e.decay, 0.0, kMaxClipSeconds);
    e.sustain = f.Number("sustain", e.sustain, 0.0, 1.0);
    e.release = f.Number("release", e.release, 0.0, kMaxClipSeconds);
    return e;
}

Voicing ParseVoicing(const Fields& f) {
    Voicing v;
    v.wave = ParseWave(f, true);
    v.duty = f.Number("duty", 0.5, 0.0, 1.0, true);
    // Number includes its upper limit, so a duty of exactly 1 has to be refused separately.
    if (v.duty >= 1.0) Fail(f.At("duty"), "must be below 1");
    v.volume = f.Number("volume", 1.0, 0.0, 16.0);
    v.pan = f.Number("pan", 0.0, -1.0, 1.0);
    v.envelope = ParseEnvelope(f);
    return v;
}

// Copies only what a layer and a track share. Frequency, timing and seed stay at their defaults
// until the caller sets them.
Tone ToneOf(const Voicing& v) {
    Tone t;
    t.wave = v.wave;
    t.duty = v.duty;
    t.volume = v.volume;
    t.pan = v.pan;
    t.envelope = v.envelope;
    return t;
}

// Semitones above C of a note letter, or -1.
int LetterSemitone(char c) {
    switch (c) {
        case 'C':
        case 'c':
            return 0;
        case 'D':
        case 'd':
            return 2;
        case 'E':
        case 'e':
            return 4;
        case 'F':
        case 'f':
            return 5;
        case 'G':
        case 'g':
            return 7;
        case 'A':
        case 'a':
            return 9;
        case 'B':
        case 'b':
            return 11;
        default:
            return -1;
    }
}

// Hz of "C4", "F#3", "Bb5"; negative when the text is no pitch.
double PitchFrequency(std::string_view p) {
    // A pitch is a letter and a digit, with at most one accidental between them, so the octave is
    // a single digit.
    if (p.size() < 2 || p.size() > 3) return -1.0;
    int semitone = LetterSemitone(p[0]);
    if (semitone < 0) return -1.0;
    std::size_t i = 1;
    if (p.size() == 3) {
        if (p[1] == '#')
            semitone += 1;
        else if (p[1] == 'b')
            semitone -= 1;
        else
            return -1.0;
        i = 2;
    }
    if (p[i] < '0' || p[i] > '8') return -1.0;
    const int octave = p[i] - '0';
    // C4 gives 12 * 5 + 0 = 60 and A4 gives 69, the 440 Hz reference. Accidentals may cross the
    // octave: Cb4 is 59, the same as B3.
    const int midi = 12 * (octave + 1) + semitone;
    // Each semitone multiplies the frequency by the twelfth root of 2, so 12 steps double it: A5
    // is 81 and gives 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Counts the words of the notes text, so a rest counts as one and a chord also counts as one
// however many pitches it has.
constexpr std::size_t kMaxNotesPerTrack = 20000;

// Appends the tones of one track's notes; returns where the track ends (seconds).
double ParseNotes(const Fields& f, const Voicing& voicing, double secondsPerBeat, double gate,
                  double start, std::uint32_t seedBase, std::vector<Tone>& tones) {
    const Json* n = f.Get("notes");
    if (n == nullptr) Fail(f.pointer(), "needs \"notes\"");
    if (!n->is_string()) Fail(f.At("notes"), "must be a text of notes such as \"C4:1 E4 R:0.5\"");
    const std::string& text = n->get_ref<const std::string&>();
    std::istringstream words(text);
    std::string word;
    // Time runs from the start of the clip, not of the track, so the tones and the returned end
    // need no further offset.
    double at = start;
    std::size_t index = 0;
    while (words >> word) {
        ++index;
        if (index > kMaxNotesPerTrack)
            Fail(f.At("notes"), "more than " + std::to_string(kMaxNotesPerTrack) + " notes");
        const auto bad = [&](const std::string& what) {
            Fail(f.At("notes"), "note " + std::to_string(index) + " " + Quoted(word) + ": " + what);
        };
        std::string pitches = word;
        double beats = 1.0;
        if (const std::size_t colon = word.find(':'); colon != std::string::npos) {
            pitches = word.substr(0, colon);
            const std::string length = word.substr(colon + 1);
            char* end = nullptr;
            beats = std::strtod(length.c_str(), &end);
            // strtod stops at the first character it cannot use, so "1x" is caught by `end`
            // falling short of the text's end. An empty length would pass that test, hence the
            // separate check.
            if (length.empty() || end != length.c_str() + length.size() || !std::isfinite(beats) ||
                beats <= 0.0 || beats > 1000.0) {
                bad("the length after ':' must be a number of beats above 0");
            }
        }
        // At 120 beats per minute a beat is 0.5 s, so "E4:1.5" takes 0.75 s. With a gate of 0.9 it
        // sounds for 0.675 s, and the next note still starts 0.75 s after this one.
        const double length = beats * secondsPerBeat;
        if (pitches != "R" && pitches != "r" && pitches != "-") {
            std::size_t from = 0;
            // Takes a chord apart at each "+", giving one tone per pitch, all with the same start
            // and duration. A trailing "+" leaves an empty last pitch, which PitchFrequency
            // rejects.
            while (true) {
                const std::size_t plus = pitches.find('+', from);
                const std::string one = pitches.substr(
                    from, plus == std::string::npos ? std::string::npos : plus - from);
                const double hz = PitchFrequency(one);
                if (hz <= 0.0)
                    bad("unknown pitch " + Quoted(one) +
                        " (A to G, optional # or b, octave 0 to 8; R for a rest)");
                Tone t = ToneOf(voicing);
                t.frequency = t.frequencyEnd = hz;
                t.start = at;
                t.duration = length * gate;
                // `tones` also holds the layers and earlier tracks, so the index keeps growing and
                // the noise tones of one track, chords included, get different seeds. The product
                // wraps as unsigned arithmetic, which is harmless for a seed.
                t.seed = seedBase + static_cast<std::uint32_t>(tones.size()) * 7919u;
                tones.push_back(t);
                if (plus == std::string::npos) break;
                from = plus + 1;
            }
        }
        at += length;
        // Checked after each note, so a long text stops at the first note that passes the limit.
        if (at > kMaxClipSeconds)
            bad("the track runs past " + FormatNumber(kMaxClipSeconds) + " seconds");
    }
    if (index == 0) Fail(f.At("notes"), "has no notes");
    // This is the end of the last note's full length, not of its gated part, so trailing rests and
    // gaps count towards the clip's length and a loop keeps its beat.
    return at;
}

// Covers attack, decay and sustain only; RenderTone applies the release. With attack 0.1, decay
// 0.2 and sustain 0.5, t = 0.2 is halfway through the decay and gives 0.75. A stage of zero length
// is skipped by its comparison, so there is no division by zero.
double EnvelopeLevel(const Envelope& e, double t) {
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.decay) return 1.0 - (1.0 - e.sustain) * (t / e.decay);
    return e.sustain;
}

// Expects a phase in [0, 1) and gives values from -1 to 1. The triangle starts at -1, reaches 1 at
// phase 0.5 and falls back.
double WaveValue(Wave wave, double phase, double duty) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2.0 * std::numbers::pi * phase);
        case Wave::Square:
            return phase < duty ? 1.0 : -1.0;
        case Wave::Saw:
            return 2.0 * phase - 1.0;
        case Wave::Triangle:
            return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        case Wave::Noise:
            return 0.0;  // drawn by the caller
    }
    return 0.0;
}

// Adds one tone to the shared buffer, so tones may overlap and their order hardly matters. Nothing
// is clamped here; RenderDescription does that once all tones are in.
void RenderTone(const Tone& t, int channels, std::vector<float>& out, std::int64_t totalFrames) {
    const double sr = kAudioSampleRate;
    const std::int64_t first = std::llround(t.start * sr);
    const std::int64_t count = std::llround(t.duration * sr);
    // A tone that runs past the end of the clip is cut there, which keeps the indices below inside
    // the buffer.
    const std::int64_t last = std::min(first + count, totalFrames);
    // Also drops a tone so short that it rounds to no samples, and one that starts at or after the
    // clip's end.
    if (count <= 0 || first >= last) return;

    double left = 1.0, right = 1.0;
    if (channels == 2) {
        // Equal-power panning: the squares of the two gains add up to 2 at each position. The
        // centre is an angle of pi/4, where the factor sqrt2 makes both gains 1; hard left gives
        // about 1.414 and 0.
        const double angle = (t.pan + 1.0) * std::numbers::pi / 4.0;
        left = std::cos(angle) * std::numbers::sqrt2;
        right = std::sin(angle) * std::numbers::sqrt2;
    }
    // The release lies inside the duration: 0.3 s with a release of 0.1 s starts to fall at 0.2 s.
    const double releaseAt = std::max(0.0, t.duration - t.envelope.release);
    // The release falls from the level reached by then, which need not be the sustain level. With
    // attack 0.2, duration 0.25 and release 0.1 it begins at 0.15 s from 0.75, so there is no
    // jump.
    const double releaseFrom = EnvelopeLevel(t.envelope, releaseAt);
    // A xorshift generator with state 0 would give 0 for ever, so a zero seed becomes 1.
    std::uint32_t noise = t.seed ? t.seed : 1u;
    double held = 0.0;
    double phase = 0.0;
    bool draw = true;
    for (std::int64_t i = first; i < last; ++i) {
        const double time = static_cast<double>(i - first) / sr;
        const double u = time / t.duration;
        double hz = t.frequency;
        if (t.frequencyEnd != t.frequency) {
            // For a sweep from 880 to 220 Hz the midpoint is 440 Hz when exponential and 550 Hz
            // when linear. The division needs a start frequency above 0; RenderDescription ensures
            // it by refusing an end frequency without a start one.
            hz = t.exponentialSweep ? t.frequency * std::pow(t.frequencyEnd / t.frequency, u)
                                    : t.frequency + (t.frequencyEnd - t.frequency) * u;
        }
        double value;
        if (t.wave == Wave::Noise) {
            // With a frequency, a noise value is held until the phase completes a period, so a
            // lower frequency sounds coarser. With frequency 0 a new value is drawn for each
            // sample.
            if (draw || t.frequency <= 0.0) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                // Scales the 32-bit state to the range -1 to 1; the largest state, 4294967295,
                // gives exactly 1.
                held = static_cast<double>(noise) / 2147483647.5 - 1.0;
                draw = false;
            }
            value = held;
        } else {
            value = WaveValue(t.wave, phase, t.duty);
        }
        // The phase is summed step by step rather than computed from time * hz, so it stays
        // continuous while a sweep changes the frequency.
        phase += hz / sr;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            // Takes effect at the next sample, which starts the new period with a fresh noise
            // value.
            draw = true;
        }
        double level = time < releaseAt
                           ? EnvelopeLevel(t.envelope, time)
                           : (t.envelope.release > 0.0
                                  ? releaseFrom * (1.0 - (time - releaseAt) / t.envelope.release)
                                  : 0.0);
        level = std::max(0.0, level);
        const double s = value * level * t.volume;
        if (channels == 2) {
            out[static_cast<std::size_t>(2 * i)] += static_cast<float>(s * left);
            out[static_cast<std::size_t>(2 * i + 1)] += static_cast<float>(s * right);
        } else {
            out[static_cast<std::size_t>(i)] += static_cast<float>(s);
        }
    }
}

}  // namespace

// Parses and checks the whole description into a flat list of tones first, then allocates and
// renders. The limits on length and total tone time are thus applied before the memory and work
// they bound are spent.
std::shared_ptr<AudioClip> RenderDescription(const Json& doc, std::string name) {
    Fields top(doc, "", {"kind", "channels", "gain", "duration", "layers", "sequence"});
    if (top.Has("kind") && top.Text("kind", "") != "clip") {
        Fail(top.At("kind"), "must be \"clip\" for a sound");
    }
    const double channelsValue = top.Number("channels", 1.0, 1.0, 2.0);
    // The range check lets fractions such as 1.5 through, so whole values are checked here before
    // the cast.
    if (channelsValue != 1.0 && channelsValue != 2.0) Fail(top.At("channels"), "must be 1 or 2");
    const int channels = static_cast<int>(channelsValue);
    const double gain = top.Number("gain", 1.0, 0.0, 16.0);
    const bool hasDuration = top.Has("duration");
    const double clipDuration = top.Number("duration", 0.0, 0.0, kMaxClipSeconds, true);

    std::vector<Tone> tones;
    double end = 0.0;
    // A duration alone is enough: it makes a silent clip of that length.
    bool describesSound = hasDuration;

    if (const Json* layers = top.Get("layers")) {
        if (!layers->is_array()) Fail(top.At("layers"), "must be a list of layers");
        describesSound = true;
        for (std::size_t i = 0; i < layers->size(); ++i) {
            Fields f((*layers)[i], content::Child(top.At("layers"), i),
                     {"wave", "frequency", "frequencyEnd", "sweep", "duty", "volume", "start",
                      "duration", "pan", "envelope"});
            Tone t = ToneOf(ParseVoicing(f));
            if (t.wave != Wave::Noise && !f.Has("frequency"))
                Fail(f.pointer(), "needs a \"frequency\"");
            t.frequency = f.Number("frequency", 0.0, 0.0, kNyquist, true);
            // Without an end frequency the start one is used, which means no sweep. For noise with
            // neither, both are 0, since fallbacks are not range-checked.
            t.frequencyEnd = f.Number("frequencyEnd", t.frequency, 0.0, kNyquist, true);
            if (f.Has("frequencyEnd") && !f.Has("frequency"))
                Fail(f.pointer(), "a sweep needs a \"frequency\" to start from");
            const std::string sweep = f.Text("sweep", "exponential");
            if (sweep != "exponential" && sweep != "linear") {
                Fail(f.At("sweep"), "unknown sweep " + Quoted(sweep) + " (exponential or linear)");
            }
            t.exponentialSweep = sweep == "exponential";
            t.start = f.Number("start", 0.0, 0.0, kMaxClipSeconds);
            if (f.Has("duration")) {
                t.duration = f.Number("duration", 0.0, 0.0, kMaxClipSeconds, true);
            } else if (hasDuration) {
                // A layer without its own duration lasts to the clip's end: starting at 0.2 s in a
                // clip of 0.5 s it gets 0.3 s.
                t.duration = clipDuration - t.start;
                if (t.duration <= 0.0) Fail(f.At("start"), "starts after the clip ends");
            } else {
                Fail(f.pointer(), "needs a \"duration\" (here or for the whole clip)");
            }
            // The seed depends only on the layer's position, so the same description renders the
            // same noise, while reordering layers changes it.
            t.seed = 0x9e3779b9u * static_cast<std::uint32_t>(i + 1);
            end = std::max(end, t.start + t.duration);
            tones.push_back(t);
        }
    }

    if (const Json* sequence = top.Get("sequence")) {
        Fields s(*sequence, top.At("sequence"), {"tempo", "tracks"});
        const double tempo = s.Number("tempo", 120.0, 0.0, 2000.0, true);
        const Json* tracks = s.Get("tracks");
        if (tracks == nullptr || !tracks->is_array() || tracks->empty()) {
            // A missing "tracks" is reported at the sequence, since there is no such field to
            // point to; a wrong or empty one is reported at the field itself.
            Fail(tracks ? s.At("tracks") : s.pointer(), "needs \"tracks\": a list of tracks");
        }
        describesSound = true;
        for (std::size_t i = 0; i < tracks->size(); ++i) {
            Fields f((*tracks)[i], content::Child(s.At("tracks"), i),
                     {"wave", "duty", "volume", "pan", "envelope", "gate", "start", "notes"});
            const Voicing voicing = ParseVoicing(f);
            const double gate = f.Number("gate", 0.9, 0.0, 1.0, true);
            const double start = f.Number("start", 0.0, 0.0, kMaxClipSeconds);
            const std::uint32_t seed = 0x85ebca6bu * static_cast<std::uint32_t>(i + 1);
            // Tracks run side by side, each from its own start, so the longest one sets the end.
            end = std::max(end, ParseNotes(f, voicing, 60.0 / tempo, gate, start, seed, tones));
        }
    }

    if (!describesSound)
        Fail("", "describes no sound: give \"layers\", a \"sequence\" or a \"duration\"");
    // A given duration wins over the content: longer tones are cut by RenderTone, and shorter ones
    // leave silence at the end.
    const double duration = hasDuration ? clipDuration : end;
    // Reached for example with an empty list of layers and no duration, where `end` is still 0.
    if (!(duration > 0.0)) Fail("", "lasts no time");
    // Start and duration are limited one by one, so their sum can still be too long: a layer may
    // start at 500 s and last 200 s.
    if (duration > kMaxClipSeconds)
        Fail("", "lasts longer than " + FormatNumber(kMaxClipSeconds) + " seconds");

    double toneSeconds = 0.0;
    for (const Tone& t : tones)
        toneSeconds += std::min(t.duration, std::max(0.0, duration - t.start));
    if (toneSeconds > kMaxToneSeconds) {
        Fail("", "asks for " + FormatNumber(toneSeconds) + " seconds of tones in all (at most " +
                     FormatNumber(kMaxToneSeconds) + ")");
    }

    // A very short duration could round to 0 frames, which AudioClip::Create rejects, so one frame
    // is the least.
    const std::int64_t frames =
        std::max<std::int64_t>(1, std::llround(duration * kAudioSampleRate));
    std::vector<float> pcm(static_cast<std::size_t>(frames * channels), 0.0f);
    for (const Tone& t : tones) RenderTone(t, channels, pcm, frames);
    // The gain is applied to the sum before clamping, so it can bring a loud mix back into range:
    // two full tones adding up to 2.0 with a gain of 0.5 end at 1.0 undistorted.
    for (float& s : pcm) s = std::clamp(static_cast<float>(s * gain), -1.0f, 1.0f);
    return AudioClip::Create(std::move(name), static_cast<int>(frames), channels, kAudioSampleRate,
                             std::move(pcm));
}

std::string ShownName(std::string_view resourcePath) {
    return std::string(resourcePath) + ".json";
}

// Both the clip and the mixer loaders use this. `text` and `fileKey` are written only on success,
// and `missing` tells an absent file from the other failures.
bool ReadContentFile(std::string_view resourcePath, std::string& text, std::string& fileKey,
                     bool& missing, std::string* error) {
    missing = false;
    if (!Resources::IsValidPath(resourcePath)) {
        if (error) *error = Quoted(resourcePath) + " is not a valid resource path";
        return false;
    }
    const std::filesystem::path file = Resources::FilePath(resourcePath, ".json");
    if (file.empty()) {
        missing = true;
        if (error) *error = ShownName(resourcePath) + " does not exist";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        if (error) *error = "cannot open " + ShownName(resourcePath);
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (!in.good() && !in.eof()) {
        if (error) *error = "cannot read " + ShownName(resourcePath);
        return false;
    }
    text = std::move(content).str();
    // Normalising removes "." and ".." steps, so spellings that differ only in those share one
    // cache entry.
    fileKey = file.lexically_normal().string();
    return true;
}

}  // namespace engine::audio
