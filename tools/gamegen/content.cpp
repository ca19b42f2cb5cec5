/*
 * Generates synthetic game files of a chosen kind and approximate size from a seed, so the same
 * kind, seed and size always give the same bytes. MakeContent clears the output, requires 4096
 * bytes of slack past size, seeds one Random stream and hands it to one generator. Binary
 * generators write through a Writer capped at size, so their last record is cut exactly there.
 * Text generators write through a Writer capped at capacity and stop only after the record that
 * reaches size. Every draw advances the shared stream, so reordering draws changes all later
 * output.
 */
#include "tools/gamegen/content.h"

// Advances the state by a fixed step and scrambles the result, so each call yields the next value
// of a sequence fixed by the starting state.
uint64_t NextRandom(Random* random) {
  uint64_t z = (random->state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t RandomBelow(Random* random, uint32_t bound) {
  // Uses the high 32 bits reduced modulo bound; a bound of 0 returns 0 without advancing the
  // stream.
  return bound ? uint32_t((NextRandom(random) >> 32) % bound) : 0;
}

// Folds each byte into h by xor and then multiply, starting from basis; an empty text returns
// basis unchanged.
uint64_t HashText(const char* text, uint64_t basis) {
  uint64_t h = basis;
  for (; *text; ++text) {
    h ^= (unsigned char)*text;
    h *= 0x100000001B3ull;
  }
  return h;
}

namespace {

// Appends to the buffer up to a limit; bytes past the limit are dropped, so binary generators can emit whole
// records and still end at the exact size asked for.
struct Writer {
  // Generators read out->size to decide when to stop; the Writer keeps no count of its own.
  ByteBuffer* out;
  // Byte offset at which writing stops; MakeContent passes either the requested size or the
  // buffer's capacity.
  size_t limit;

  bool Full() const { return out->size >= limit; }
  void Byte(unsigned v) {
    // Bytes past the limit are dropped without trace, so a record cut at the limit leaves
    // out->size equal to limit.
    if (out->size < limit) out->data[out->size++] = (unsigned char)v;
  }
  void U16(unsigned v) {
    // Little-endian: U16(0x1234) writes 0x34 then 0x12, and U32 writes its low half first.
    Byte(v & 0xFF);
    Byte((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Tag(const char* four) {
    for (int i = 0; i < 4; ++i) Byte((unsigned char)four[i]);
  }
  void Text(const char* text) {
    while (*text) Byte((unsigned char)*text++);
  }
  // A fixed-width, zero-padded name field.
  void Field(const char* text, int width) {
    int i = 0;
    // Copies at most width - 1 characters and pads with zeros to exactly width bytes, so the field
    // always ends in at least one zero. For example, "northern" in 12 bytes is 8 letters and 4
    // zeros.
    for (; text[i] && i < width - 1; ++i) Byte((unsigned char)text[i]);
    for (; i < width; ++i) Byte(0);
  }
  void Int(long long v) {
    char digits[24];
    int n = 0;
    // Digits are produced least significant first and emitted in reverse: -305 fills '5', '0', '3'
    // and writes "-305". The do-while loop writes a single 0 for zero.
    unsigned long long u = v < 0 ? (unsigned long long)(-v) : (unsigned long long)v;
    do {
      digits[n++] = char('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) Byte('-');
    while (n) Byte((unsigned char)digits[--n]);
  }
  // value / 10^decimals, written with exactly that many decimals.
  void Fixed(long long value, int decimals) {
    // scale is 10^decimals. Fixed(1234, 3) writes the integer part 1, then the fraction 234 digit
    // by digit, giving "1.234". Fixed(5, 2) gives "0.05" because each leading fractional zero is
    // written.
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    if (value < 0) {
      Byte('-');
      value = -value;
    }
    Int(value / scale);
    Byte('.');
    long long rest = value % scale;
    for (long long s = scale / 10; s > 0; s /= 10) {
      Byte((unsigned char)('0' + rest / s));
      rest %= s;
    }
  }
  // Lines end in a carriage return plus a line feed.
  void Line() { Text("\r\n"); }
  void Indent(int n) {
    for (int i = 0; i < n; ++i) Text("    ");
  }
};

template <int N>
const char* Pick(Random* random, const char* const (&list)[N]) {
  // N is deduced from the array, so the index from RandomBelow always falls within it.
  return list[RandomBelow(random, N)];
}

// Integer sine: phase 0..2^32 is one turn, result -32767..32767 (a parabola per half-wave, close enough for
// synthesised tones and meshes, and the same on every machine).
int Sine(uint32_t phase) {
  // The top 16 bits of the phase are kept: bit 15 picks the half-wave's sign and the low 15 bits
  // give the position x within it.
  uint32_t p = phase >> 16;
  int64_t x = p & 0x7FFF;
  // x * (32768 - x) / 8192 is 24576 at a quarter of the half-wave (x = 8192) and 32768 at its
  // middle, clamped to 32767 on the next line. A phase of 0x40000000 therefore gives the peak.
  int64_t y = (x * (32768 - x)) >> 13;  // peak 32768 at x = 16384
  if (y > 32767) y = 32767;
  return (p & 0x8000) ? -int(y) : int(y);
}

// Smooth 2-D value noise 0..255 from a lattice of hashed corner values.
int LatticeValue(uint64_t seed, int gx, int gy) {
  // Seeds a fresh Random from the cell, with gx in the high half and a scaled gy in the low half,
  // so a corner value depends only on the seed and the cell; one step gives 0..255.
  Random r{seed ^ (uint64_t(uint32_t(gx)) << 32) ^ uint32_t(gy) * 0x9E3779B1u};
  return int(NextRandom(&r) & 0xFF);
}

int ValueNoise(uint64_t seed, int x, int y, int cell) {
  // x and y split into a cell and an offset: with cell 32, x = 40 is cell 1 at offset 8, weighted
  // 24:8 between the corners at 32 and 64.
  int gx = x / cell, gy = y / cell;
  int fx = x % cell, fy = y % cell;
  int a = LatticeValue(seed, gx, gy), b = LatticeValue(seed, gx + 1, gy);
  int c = LatticeValue(seed, gx, gy + 1), d = LatticeValue(seed, gx + 1, gy + 1);
  int top = a * (cell - fx) + b * fx;
  int bottom = c * (cell - fx) + d * fx;
  // The blend keeps integer weights and divides once by cell^2, so the result stays within the
  // range of the four corner values.
  return (top * (cell - fy) + bottom * fy) / (cell * cell);
}

int Height(uint64_t seed, int x, int y) {
  // Three parts 32-unit noise to one part 8-unit noise; the result stays within 0..255 because
  // each part does.
  return (ValueNoise(seed, x, y, 32) * 3 + ValueNoise(seed + 1, x, y, 8)) / 4;
}

const char* const kNouns[] = {"torch", "gate", "bridge", "tower", "barrel", "lantern", "banner", "well",
                              "anvil", "chest", "shrine", "statue", "cart", "ladder", "lever", "brazier",
                              "wolf", "guard", "merchant", "knight", "archer", "troll", "raven", "bell"};
const char* const kVerbs[] = {"open", "close", "spawn", "light", "ring", "raise", "lower", "guard",
                              "patrol", "follow", "flee", "rest", "trade", "greet", "warn", "search"};
const char* const kAdjectives[] = {"old", "quiet", "burning", "frozen", "hidden", "broken", "golden", "dark",
                                   "northern", "sunken", "silver", "ancient", "narrow", "great", "misty"};
const char* const kWords[] = {"the", "road", "keep", "is", "a", "of", "long", "and", "you", "must", "find",
                              "light", "before", "night", "falls", "over", "valley", "where", "stone",
                              "river", "sleeps", "beneath", "old", "walls", "your", "sword", "shield",
                              "gold", "for", "travellers", "who", "seek", "the", "lost", "crown", "king"};
const char* const kSyllables[] = {"ar", "el", "on", "ka", "ri", "mo", "ven", "tal", "or", "is", "du",
                                  "sa", "le", "mir", "ta", "no", "gar", "eth", "ul", "wyn"};

// Words are drawn from one list with repeats. When capital is set, the first letter of the first
// word is shifted to upper case, which works because every word in kWords starts with a lowercase
// letter.
void Sentence(Writer& w, Random* r, int words, bool capital) {
  for (int i = 0; i < words; ++i) {
    const char* word = Pick(r, kWords);
    if (i) w.Byte(' ');
    if (i == 0 && capital) {
      w.Byte((unsigned char)(word[0] - 'a' + 'A'));
      w.Text(word + 1);
    } else {
      w.Text(word);
    }
  }
}

void MadeUpWord(Writer& w, Random* r) {
  // Two or three syllables.
  int n = 2 + int(RandomBelow(r, 2));
  for (int i = 0; i < n; ++i) w.Text(Pick(r, kSyllables));
}

void MakeFilters(Writer& w, Random* r, size_t size) {
  static const char* const kPlaces[] = {
      "open field", "forest",   "cave",       "great hall", "underwater",   "stone corridor",
      "tavern",     "chapel",   "dungeon",    "courtyard",  "mountain pass", "library",
      "ice cavern", "marsh",    "harbour",    "sewer",      "tower top",     "throne room"};
  w.Text("; Listener filters: how each environment colours the sound that reaches the player.");
  w.Line();
  w.Text("; Cutoffs in Hz, gains linear, times in seconds.");
  w.Line();
  w.Line();
  // The size check happens only between records, so the last record can run past size; MakeContent
  // gives text writers the whole capacity for that.
  for (int i = 0; w.out->size < size; ++i) {
    w.Text("[filter ");
    w.Int(i + 1);
    w.Text(" ");
    w.Text(kPlaces[i % 18]);
    // The 18 places repeat; from the 19th record on, a variant number starting at 2 is appended.
    if (i >= 18) {
      w.Text(" variant ");
      w.Int(i / 18 + 1);
    }
    w.Text("]");
    w.Line();
    w.Text("low pass cutoff = ");
    // The low-pass cutoff runs from 2000 to 17900 in steps of 100, and the high-pass cutoff from
    // 20 to 210 in steps of 10.
    w.Int(2000 + RandomBelow(r, 160) * 100);
    w.Line();
    w.Text("high pass cutoff = ");
    w.Int(20 + RandomBelow(r, 20) * 10);
    w.Line();
    w.Text("gain = ");
    // With 3 decimals, 400..999 gives gains of 0.400 to 0.999; the decay time below, with 2
    // decimals, spans 1.00 to 9.99.
    w.Fixed(400 + RandomBelow(r, 600), 3);
    w.Line();
    w.Text("reverb send = ");
    w.Fixed(RandomBelow(r, 1000), 3);
    w.Line();
    w.Text("early reflections delay = ");
    w.Fixed(RandomBelow(r, 300), 3);
    w.Line();
    w.Text("decay time = ");
    w.Fixed(100 + RandomBelow(r, 900), 2);
    w.Line();
    w.Text("diffusion = ");
    w.Fixed(RandomBelow(r, 100), 2);
    w.Line();
    w.Text("density = ");
    w.Fixed(RandomBelow(r, 100), 2);
    w.Line();
    w.Text("air absorption = ");
    // Air absorption stays between 0.990 and 0.999.
    w.Fixed(990 + RandomBelow(r, 10), 3);
    w.Line();
    w.Text("occlusion = ");
    w.Text(RandomBelow(r, 2) ? "on" : "off");
    w.Line();
    w.Line();
  }
}

void MakeSettings(Writer& w, Random* r, size_t size) {
  static const char* const kSections[] = {"display", "audio", "controls", "gameplay", "network", "camera",
                                          "streaming", "zone"};
  static const char* const kKeys[] = {"distance", "volume", "speed", "radius", "delay", "limit", "scale",
                                      "threshold", "priority", "fade", "weight", "count"};
  w.Text("; Settings read at start-up. Edit with care.");
  w.Line();
  for (int s = 0; w.out->size < size; ++s) {
    w.Line();
    w.Text("[");
    w.Text(kSections[s % 8]);
    // The eight sections repeat, numbered from 1 on the second round, as in "display 1".
    if (s >= 8) {
      w.Byte(' ');
      w.Int(s / 8);
    }
    w.Text("]");
    w.Line();
    // Four to eleven entries per section. Each entry is a noun and a key, with a value whose type
    // is drawn first.
    int lines = 4 + int(RandomBelow(r, 8));
    for (int i = 0; i < lines; ++i) {
      w.Text(Pick(r, kNouns));
      w.Byte(' ');
      w.Text(Pick(r, kKeys));
      w.Text(" = ");
      switch (RandomBelow(r, 4)) {
        case 0: w.Int(RandomBelow(r, 2000)); break;
        case 1: w.Fixed(RandomBelow(r, 10000), 2); break;
        case 2: w.Text(RandomBelow(r, 2) ? "true" : "false"); break;
        default: w.Text(Pick(r, kAdjectives)); break;
      }
      w.Line();
    }
  }
}

void MakeScript(Writer& w, Random* r, size_t size) {
  w.Text("-- Generated by the level editor; hand edits are kept between the markers.");
  w.Line();
  while (w.out->size < size) {
    w.Line();
    w.Text("function on_");
    w.Text(Pick(r, kVerbs));
    w.Byte('_');
    w.Text(Pick(r, kNouns));
    w.Text("(actor, zone)");
    w.Line();
    // Two to seven statements per function; each case draws its values in a fixed order, which
    // keeps the output reproducible.
    int statements = 2 + int(RandomBelow(r, 6));
    for (int i = 0; i < statements; ++i) {
      switch (RandomBelow(r, 4)) {
        case 0:
          w.Indent(1);
          w.Text("if actor.level >= ");
          w.Int(1 + RandomBelow(r, 20));
          w.Text(" then");
          w.Line();
          w.Indent(2);
          w.Text(Pick(r, kVerbs));
          w.Text("(\"");
          w.Text(Pick(r, kNouns));
          w.Text("\", ");
          w.Int(RandomBelow(r, 4096));
          w.Text(", ");
          w.Int(RandomBelow(r, 4096));
          w.Text(")");
          w.Line();
          w.Indent(1);
          w.Text("end");
          w.Line();
          break;
        case 1:
          w.Indent(1);
          w.Text("play_sound(\"");
          w.Text(Pick(r, kNouns));
          w.Byte(' ');
          w.Text(Pick(r, kVerbs));
          w.Text("\", ");
          w.Fixed(RandomBelow(r, 100), 2);
          w.Text(")");
          w.Line();
          break;
        case 2:
          w.Indent(1);
          w.Text("zone.");
          w.Text(Pick(r, kAdjectives));
          w.Byte('_');
          w.Text(Pick(r, kNouns));
          w.Text(" = ");
          w.Text(RandomBelow(r, 2) ? "true" : "false");
          w.Line();
          break;
        default:
          w.Indent(1);
          w.Text("wait(");
          w.Fixed(RandomBelow(r, 500), 1);
          w.Text(")");
          w.Line();
          break;
      }
    }
    w.Text("end");
    w.Line();
  }
}

void MakeLayout(Writer& w, Random* r, size_t size) {
  static const char* const kControls[] = {"button", "label", "slider", "checkbox", "image", "list"};
  w.Text("# Interface layout, 640 x 480 reference resolution.");
  w.Line();
  while (w.out->size < size) {
    w.Line();
    w.Text("panel \"");
    w.Text(Pick(r, kAdjectives));
    w.Byte(' ');
    w.Text(Pick(r, kNouns));
    w.Text("\"");
    w.Line();
    w.Text("{");
    w.Line();
    w.Indent(1);
    w.Text("position = ");
    // Positions are multiples of 8, with x up to 312 and y up to 232.
    w.Int(RandomBelow(r, 40) * 8);
    w.Text(", ");
    w.Int(RandomBelow(r, 30) * 8);
    w.Line();
    int controls = 2 + int(RandomBelow(r, 6));
    for (int i = 0; i < controls; ++i) {
      w.Indent(1);
      w.Text(Pick(r, kControls));
      w.Text(" \"");
      w.Text(Pick(r, kVerbs));
      w.Byte(' ');
      w.Text(Pick(r, kNouns));
      w.Text("\" { position = ");
      w.Int(RandomBelow(r, 40) * 8);
      w.Text(", ");
      w.Int(RandomBelow(r, 30) * 8);
      w.Text("; size = ");
      // Sizes are multiples of 8: width from 8 to 192, height from 16 to 40.
      w.Int(8 + RandomBelow(r, 24) * 8);
      w.Text(", ");
      w.Int(16 + RandomBelow(r, 4) * 8);
      w.Text(" }");
      w.Line();
    }
    w.Text("}");
    w.Line();
  }
}

void MakeStrings(Writer& w, Random* r, size_t size, bool madeUp) {
  w.Text("# String table: one key per line, text in double quotes.");
  w.Line();
  for (int i = 0; w.out->size < size; ++i) {
    w.Text(Pick(r, kNouns));
    w.Byte('.');
    w.Text(Pick(r, kVerbs));
    w.Byte('.');
    // The running index makes every key distinct even when the noun and verb repeat.
    w.Int(i);
    w.Text(" = \"");
    int words = 3 + int(RandomBelow(r, 10));
    // With madeUp set, the words are built from syllables, 3 to 12 of them, like the plain
    // sentences.
    if (madeUp) {
      for (int k = 0; k < words; ++k) {
        if (k) w.Byte(' ');
        MadeUpWord(w, r);
      }
    } else {
      Sentence(w, r, words, true);
    }
    w.Text(".\"");
    w.Line();
  }
}

void MakeParticles(Writer& w, Random* r, size_t size) {
  while (w.out->size < size) {
    w.Text("emitter \"");
    w.Text(Pick(r, kAdjectives));
    w.Byte(' ');
    w.Text(Pick(r, kNouns));
    w.Text("\"");
    w.Line();
    w.Text("{");
    w.Line();
    static const char* const kFields[] = {"rate", "lifetime", "start size", "end size", "speed", "spread",
                                          "gravity", "start alpha", "end alpha"};
    for (const char* field : kFields) {
      w.Indent(1);
      w.Text(field);
      w.Text(" = ");
      // Each of the nine fields gets a value from 0.00 to 49.99.
      w.Fixed(RandomBelow(r, 5000), 2);
      w.Line();
    }
    w.Indent(1);
    w.Text("colour = ");
    w.Int(RandomBelow(r, 256));
    w.Text(" ");
    w.Int(RandomBelow(r, 256));
    w.Text(" ");
    w.Int(RandomBelow(r, 256));
    w.Line();
    w.Text("}");
    w.Line();
    w.Line();
  }
}

void MakeTemplate(Writer& w, Random* r, size_t size) {
  w.Text("# Gallery template: the player's own pictures are placed into these frames.");
  w.Line();
  for (int i = 0; w.out->size < size; ++i) {
    w.Text("frame ");
    w.Int(i + 1);
    w.Line();
    w.Indent(1);
    w.Text("rectangle = ");
    // Rectangle x and y lie on a 4-unit grid; width runs from 64 to 316 and height from 48 to 236.
    w.Int(RandomBelow(r, 64) * 4);
    w.Text(" ");
    w.Int(RandomBelow(r, 48) * 4);
    w.Text(" ");
    w.Int(64 + RandomBelow(r, 64) * 4);
    w.Text(" ");
    w.Int(48 + RandomBelow(r, 48) * 4);
    w.Line();
    w.Indent(1);
    w.Text("border = ");
    w.Text(Pick(r, kAdjectives));
    w.Text(" wood");
    w.Line();
    w.Indent(1);
    w.Text("caption = \"");
    Sentence(w, r, 2 + int(RandomBelow(r, 4)), true);
    w.Text("\"");
    w.Line();
  }
}

void MakeShader(Writer& w, Random* r, size_t size) {
  static const char* const kInputs[] = {"position", "normal", "tangent", "uv", "colour", "fog"};
  w.Text("// Shader source, compiled by the game at start-up.");
  w.Line();
  while (w.out->size < size) {
    w.Line();
    w.Text("float4 ");
    w.Text(Pick(r, kAdjectives));
    w.Byte('_');
    w.Text(Pick(r, kNouns));
    w.Text("(in float4 ");
    w.Text(Pick(r, kInputs));
    w.Text(", in float4 ");
    w.Text(Pick(r, kInputs));
    w.Text(")");
    w.Line();
    w.Text("{");
    w.Line();
    // At least two lines are written, so the t0 used by the return always exists.
    int lines = 2 + int(RandomBelow(r, 5));
    for (int i = 0; i < lines; ++i) {
      w.Indent(1);
      w.Text("float4 t");
      w.Int(i);
      w.Text(" = ");
      w.Text(Pick(r, kInputs));
      w.Text(" * ");
      w.Fixed(RandomBelow(r, 2000), 3);
      w.Text(" + ");
      w.Text(Pick(r, kInputs));
      w.Text(";");
      w.Line();
    }
    w.Indent(1);
    w.Text("return saturate(t0);");
    w.Line();
    w.Text("}");
    w.Line();
  }
}

void MakeProse(Writer& w, Random* r, size_t size) {
  while (w.out->size < size) {
    // Paragraphs of two to five sentences, each of 5 to 13 words, separated by a blank line.
    int sentences = 2 + int(RandomBelow(r, 4));
    for (int i = 0; i < sentences; ++i) {
      if (i) w.Byte(' ');
      Sentence(w, r, 5 + int(RandomBelow(r, 9)), true);
      w.Byte('.');
    }
    w.Line();
    w.Line();
  }
}

void MakeMusic(Writer& w, Random* r) {
  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames.
  while (!w.Full()) {
    // Each frame is these 4 header bytes followed by 413 random bytes, 417 in all. The last draw
    // of a frame supplies only 5 of its 8 bytes, since 413 = 51 * 8 + 5.
    w.Byte(0xFF);
    w.Byte(0xFB);
    w.Byte(0x90);
    w.Byte(0x64);
    for (int i = 0; i < 413; i += 8) {
      uint64_t v = NextRandom(r);
      for (int k = 0; k < 8 && i + k < 413; ++k) w.Byte(unsigned(v >> (8 * k)) & 0xFF);
    }
  }
}

void MakeTexture(Writer& w, Random* r, size_t size) {
  uint32_t side = 16;
  // DXT1 keeps half a byte per pixel; with its mip chain about two thirds of a byte.
  while (size_t(side) * 2 * side * 2 * 2 / 3 <= size) side *= 2;
  w.Tag("ZTEX");
  w.U32(2);
  // The header is 20 bytes: tag, version, width, height, format tag and mip count. Random bytes
  // fill the rest up to size.
  w.U16(side);
  w.U16(side);
  w.Tag("DXT1");
  uint32_t mips = 0;
  // One level per halving down to 1, so side 256 gives 9.
  for (uint32_t s = side; s; s /= 2) ++mips;
  w.U32(mips);
  while (!w.Full()) {
    uint64_t v = NextRandom(r);
    for (int k = 0; k < 8; ++k) w.Byte(unsigned(v >> (8 * k)) & 0xFF);
  }
}

void MakeSound(Writer& w, Random* r, size_t size) {
  // The data takes what is left after the 44-byte header, rounded down to whole 16-bit samples.
  // Size 1001 gives 956 data bytes, 478 samples and one trailing zero byte. A size of 45 or less
  // leaves no data, and a size under 44 also cuts the header.
  uint32_t dataBytes = size > 44 ? uint32_t(size - 44) & ~1u : 0;
  w.Tag("RIFF");
  w.U32(36 + dataBytes);
  w.Tag("WAVE");
  w.Tag("fmt ");
  w.U32(16);
  w.U16(1);  // PCM
  w.U16(1);  // mono
  w.U32(22050);
  // The byte rate of 44100 and block align of 2 follow from 22050 mono 16-bit samples per second.
  w.U32(44100);
  w.U16(2);
  w.U16(16);
  w.Tag("data");
  w.U32(dataBytes);
  uint32_t samples = dataBytes / 2;
  uint32_t step1 = (200 + RandomBelow(r, 1000)) * 194783u;  // Hz * 2^32 / 22050
  // The second tone is 1.5 times the first tone's frequency.
  uint32_t step2 = step1 * 3 / 2;
  uint32_t phase1 = 0, phase2 = 0;
  for (uint32_t n = 0; n < samples; ++n) {
    // samples is at least 1 inside the loop, so the division is defined; the envelope falls from
    // 256 towards 0.
    int64_t envelope = int64_t(samples - n) * 256 / samples;  // linear fade 256 .. 0
    int tone = (Sine(phase1) / 2 + Sine(phase2) / 4);
    int noise = int(RandomBelow(r, 8192)) - 4096;
    // The tone peaks near 16383 + 8191 and the noise adds up to ±4096, so the scaled sample stays
    // within 16-bit range before the cast.
    int sample = int((tone + noise) * envelope / 256);
    w.U16(uint16_t(int16_t(sample)));
    phase1 += step1;
    phase2 += step2;
  }
  while (!w.Full()) w.Byte(0);
}

void MakeTerrain(Writer& w, Random* r, size_t size) {
  uint32_t side = 8;
  while (32 + 4 * size_t(side + 8) * (side + 8) <= size) side += 8;
  uint64_t seed = NextRandom(r);
  w.Tag("ZMAP");
  w.U32(3);
  w.U32(side);
  w.U32(side);
  w.U32(4);     // layers: height, tile, object, flags
  w.U32(256);   // world units per cell
  w.U32(0);
  w.U32(0);
  // Layers come in this order: height 0..255, tile = height / 40 (0..6), object, flags. Height is
  // recomputed for each layer from the same seed, so the layers agree.
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) w.Byte(unsigned(Height(seed, int(x), int(y))));
  // Tiles follow the height bands, so they run in long stretches.
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) w.Byte(unsigned(Height(seed, int(x), int(y)) / 40));
  // One cell in 64 gets an object id from 1 to 30. The second draw happens only for those cells,
  // so later values depend on how many objects were placed.
  for (uint32_t i = 0; i < side * side; ++i) w.Byte(RandomBelow(r, 64) == 0 ? 1 + RandomBelow(r, 30) : 0);
  // Flag 0x01 marks cells whose height is below 60.
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) w.Byte(Height(seed, int(x), int(y)) < 60 ? 0x01 : 0x00);
  // Spawn points fill what is left.
  for (uint32_t i = 0; !w.Full(); ++i) {
    // Spawn records are 16 bytes: index, x and y in world units (side * 256 across), a value 0..23
    // and two zero bytes. The last record is cut at size.
    w.U32(i);
    w.U32(RandomBelow(r, side * 256));
    w.U32(RandomBelow(r, side * 256));
    w.U16(RandomBelow(r, 24));
    w.U16(0);
  }
}

void MakeNavigation(Writer& w, Random* r) {
  uint64_t seed = NextRandom(r);
  w.Tag("ZNAV");
  w.U32(1);
  // Nodes lie on a 64-wide grid of 512-unit cells, each jittered by up to 63 units, with height
  // scaled by 16; one record is 28 bytes.
  for (uint32_t i = 0; !w.Full(); ++i) {
    int x = int(i % 64), y = int(i / 64);
    w.U32(i);
    w.U32(uint32_t(x * 512 + int(RandomBelow(r, 64))));
    w.U32(uint32_t(y * 512 + int(RandomBelow(r, 64))));
    w.U32(uint32_t(Height(seed, x, y) * 16));
    w.U16(1 + RandomBelow(r, 4));
    w.U16(RandomBelow(r, 16) == 0 ? 2 : 0);
    // The four 16-bit neighbour links point at i - 1, i + 1, i - 64 and i + 64; 0xFFFF stands for
    // no neighbour before node 0 and above the first row.
    w.U16(i >= 1 ? (i - 1) & 0xFFFF : 0xFFFF);
    w.U16((i + 1) & 0xFFFF);
    w.U16(i >= 64 ? (i - 64) & 0xFFFF : 0xFFFF);
    w.U16((i + 64) & 0xFFFF);
  }
}

void MakeModel(Writer& w, Random* r) {
  // 24 to 63 rings of 32 vertices each.
  uint32_t rings = 24 + RandomBelow(r, 40), segments = 32;
  int bulge = 2000 + int(RandomBelow(r, 6000));
  w.Tag("ZMDL");
  w.U32(4);
  // The vertex and index counts are written up front: 24 rings give 768 vertices and 23 * 32 * 6 =
  // 4416 indices.
  w.U32(rings * segments);
  w.U32((rings - 1) * segments * 6);
  // A lathed body: rings stacked upwards, each a circle whose radius swells and narrows.
  for (uint32_t ring = 0; ring < rings; ++ring) {
    // Each ring steps the phase by half a turn / rings, so the sine covers half a turn across the
    // rings. The radius is 4000 at the bottom ring and swells by up to bulge towards the middle;
    // even with the largest bulge, 7999, it stays below 12000.
    int radius = 4000 + Sine(uint32_t(ring) * (0x80000000u / rings)) * bulge / 32768;
    for (uint32_t s = 0; s < segments; ++s) {
      // angle steps through a full turn; Sine of the angle plus a quarter turn gives the cosine,
      // so (cx, cz) points around the circle with components up to 32767.
      uint32_t angle = s * (0xFFFFFFFFu / segments);
      int cx = Sine(angle + 0x40000000u), cz = Sine(angle);
      // Each vertex is 16 bytes: position x, y (400 units per ring) and z, a horizontal normal,
      // and texture coordinates spread over 0..65535.
      w.U16(uint16_t(int16_t(cx * radius / 32768)));
      w.U16(uint16_t(int16_t(ring * 400)));
      w.U16(uint16_t(int16_t(cz * radius / 32768)));
      w.U16(uint16_t(int16_t(cx)));
      w.U16(0);
      w.U16(uint16_t(int16_t(cz)));
      w.U16(s * 65535 / segments);
      w.U16(ring * 65535 / rings);
    }
  }
  for (uint32_t ring = 0; ring + 1 < rings; ++ring)
    for (uint32_t s = 0; s < segments; ++s) {
      // Two triangles per quad between this ring and the next; (s + 1) % segments joins the last
      // segment back to the first.
      uint32_t a = ring * segments + s, b = ring * segments + (s + 1) % segments;
      w.U16(a);
      w.U16(b);
      w.U16(a + segments);
      w.U16(b);
      w.U16(b + segments);
      w.U16(a + segments);
    }
  // Per-vertex bone weights fill what is left.
  while (!w.Full()) {
    // The rest is filled with pairs of a bone index 0..23 and a weight 192..255.
    w.Byte(RandomBelow(r, 24));
    w.Byte(255 - RandomBelow(r, 64));
  }
}

void MakeSkeleton(Writer& w, Random* r) {
  static const char* const kBones[] = {"root", "pelvis", "spine", "chest", "neck", "head", "left shoulder",
                                       "left arm", "left forearm", "left hand", "right shoulder",
                                       "right arm", "right forearm", "right hand", "left thigh",
                                       "left shin", "left foot", "right thigh", "right shin", "right foot"};
  // The parent of each bone by index, with 0xFFFF for the root. Every parent comes before its
  // children, so the list can be walked in order.
  static const uint16_t kParents[] = {0xFFFF, 0, 1, 2, 3, 4, 3, 6, 7, 8, 3, 10, 11, 12, 1, 14, 15, 1, 17, 18};
  const uint32_t bones = 20;
  w.Tag("ZSKL");
  w.U32(2);
  w.U32(bones);
  // Each bone record is 44 bytes: a 24-byte name, the parent, padding, three offset values and a
  // zero.
  for (uint32_t b = 0; b < bones; ++b) {
    w.Field(kBones[b], 24);
    w.U16(kParents[b]);
    w.U16(0);
    w.U32(RandomBelow(r, 400));
    w.U32(RandomBelow(r, 1800));
    w.U32(RandomBelow(r, 400));
    w.U32(0);
  }
  // Animation keys: one rotation per bone per frame, swinging smoothly.
  uint32_t frame = 0;
  while (!w.Full()) {
    for (uint32_t b = 0; b < bones; ++b) {
      // In Sine's units, each frame advances a bone by 1/64 of a turn, and neighbouring bones are
      // offset by 1/16, so the swing repeats every 64 frames.
      uint32_t phase = frame * 0x04000000u + b * 0x10000000u;
      w.U16(uint16_t(int16_t(Sine(phase) / 8)));
      // Each key is four 16-bit values: sine / 8, cosine / 16, 0 and 32767. The final frame is cut
      // at size wherever it falls.
      w.U16(uint16_t(int16_t(Sine(phase + 0x40000000u) / 16)));
      w.U16(0);
      w.U16(32767);
    }
    ++frame;
  }
}

void MakeFont(Writer& w, Random* r) {
  const int cell = 16;
  w.Tag("ZFNT");
  w.U32(1);
  w.U16(cell);
  // The header holds the tag, the version, the cell size of 16 and a count of 96 glyphs for codes
  // 32 to 127.
  w.U16(96);
  for (int c = 32; c < 128; ++c) {
    // Eight bytes per glyph. The last 16-bit value is the glyph's offset into the 256-byte
    // bitmaps, so code 65 starts at 8448.
    w.Byte(c);
    w.Byte(6 + RandomBelow(r, 10));
    w.Byte(cell);
    w.Byte(RandomBelow(r, 2));
    w.Byte(0);
    w.Byte(7 + RandomBelow(r, 9));
    w.U16((c - 32) * cell * cell);
  }
  // Coverage bitmaps: a few anti-aliased strokes per glyph.
  while (!w.Full()) {
    unsigned char glyph[cell * cell] = {};
    int strokes = 2 + int(RandomBelow(r, 3));
    for (int s = 0; s < strokes; ++s) {
      // Stroke ends lie in 2..13, so each stroke and the softer pixel to its right stay inside the
      // 16 x 16 cell.
      int x0 = 2 + int(RandomBelow(r, 12)), y0 = 2 + int(RandomBelow(r, 12));
      int x1 = 2 + int(RandomBelow(r, 12)), y1 = 2 + int(RandomBelow(r, 12));
      // Each stroke is 17 points along the line, exact at both ends. The pixel to the right of
      // each point gets coverage 96 unless it is already brighter.
      for (int t = 0; t <= 16; ++t) {
        int x = x0 + (x1 - x0) * t / 16, y = y0 + (y1 - y0) * t / 16;
        glyph[y * cell + x] = 255;
        if (x + 1 < cell && glyph[y * cell + x + 1] < 96) glyph[y * cell + x + 1] = 96;
      }
    }
    for (unsigned char v : glyph) w.Byte(v);
  }
}

void MakeTable(Writer& w, Random* r) {
  w.Tag("ZTBL");
  w.U32(1);
  // Record size 44 = 4 for the id + 12 + 12 for the name fields + 4 + 4 + 2 + 2 + 4.
  w.U32(44);
  for (uint32_t i = 0; !w.Full(); ++i) {
    w.U32(i + 1);
    w.Field(Pick(r, kAdjectives), 12);
    w.Field(Pick(r, kNouns), 12);
    w.U32(RandomBelow(r, 1000));
    // A value in multiples of 10, up to 990.
    w.U32(RandomBelow(r, 100) * 10);
    w.U16(RandomBelow(r, 8));
    w.U16(0);
    w.U32(0);
  }
}

void MakeLighting(Writer& w, Random* r) {
  uint64_t seed = NextRandom(r);
  w.Tag("ZLGT");
  w.U32(2);
  // A 64-wide grid of RGBA texels; Height is sampled every 4 units so neighbouring texels change
  // smoothly.
  w.U32(64);
  for (uint32_t i = 0; !w.Full(); ++i) {
    int x = int(i % 64), y = int(i / 64);
    int level = Height(seed, x * 4, y * 4);
    w.Byte(level);
    // A warm tint: green is 7/8 and blue 5/8 of the level, so level 200 gives (200, 175, 125,
    // 255).
    w.Byte(level * 7 / 8);
    w.Byte(level * 5 / 8);
    w.Byte(255);
  }
}

}  // namespace

bool MakeContent(ContentKind kind, uint64_t seed, size_t size, ByteBuffer* out) {
  // out->size is reset first, so a refused call leaves an empty buffer.
  out->size = 0;
  // Text generators may finish their last line past size; leave room for that.
  if (size + 4096 > out->capacity) return false;
  Random random{seed};
  Random* r = &random;
  // Binary generators write through w, cut at exactly size; text generators write through text,
  // limited only by the capacity. Both writers fill the same out.
  Writer w{out, size};
  Writer text{out, out->capacity};
  switch (kind) {
    // kEmpty produces zero bytes and still succeeds.
    case kEmpty: break;
    case kMusic: MakeMusic(w, r); break;
    case kTexture: MakeTexture(w, r, size); break;
    case kSound: MakeSound(w, r, size); break;
    case kFilters: MakeFilters(text, r, size); break;
    case kSettings: MakeSettings(text, r, size); break;
    case kScript: MakeScript(text, r, size); break;
    case kLayout: MakeLayout(text, r, size); break;
    case kStrings: MakeStrings(text, r, size, false); break;
    case kForeignStrings: MakeStrings(text, r, size, true); break;
    case kParticles: MakeParticles(text, r, size); break;
    case kTemplate: MakeTemplate(text, r, size); break;
    case kShader: MakeShader(text, r, size); break;
    case kProse: MakeProse(text, r, size); break;
    case kTerrain: MakeTerrain(w, r, size); break;
    case kNavigation: MakeNavigation(w, r); break;
    case kModel: MakeModel(w, r); break;
    case kSkeleton: MakeSkeleton(w, r); break;
    case kFont: MakeFont(w, r); break;
    case kTable: MakeTable(w, r); break;
    case kLighting: MakeLighting(w, r); break;
  }
  return true;
}
