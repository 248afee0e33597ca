// The page's module (web/module.cpp), made from the page's bytes (gzip in
// base64, in a data block the script engine never parses) when first
// needed. It is unpacked and compiled away from the page's thread:
// makeVelmoraCore gives a promise of its functions. It needs no run-time
// script, only the two imports below. Texts go in through its input buffer
// and answers come out of its answer buffer; the memory is viewed afresh at
// each call, as it may have grown.
"use strict";

// The bytes of the page's data block `id` (base64): decoded natively where
// the browser can, else through a string.
const velmoraBytesOf = (id) => {
  const base64 = document.getElementById(id).textContent;
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
};

const makeVelmoraCore = async () => {
  const packed = velmoraBytesOf("module");
  const bytes = await new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip")))
    .arrayBuffer();
  const { instance: { exports } } = await WebAssembly.instantiate(bytes, {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: { proc_exit(status) { throw new Error(`the module stopped (${status})`); } },
  });
  exports._initialize();
  exports.velmora_start();

  const encoder = new TextEncoder();
  const utf8 = new TextDecoder();
  let utf16 = null;  // made for the first box
  const view = (pointer, size) => new Uint8Array(exports.memory.buffer, pointer, size);
  const answer = (pointer) => view(pointer, exports.velmora_answer_size());
  // The input buffer filled with `parts` (byte arrays) one after another.
  const put = (...parts) => {
    const size = parts.reduce((sum, part) => sum + part.length, 0);
    const pointer = exports.velmora_input(size);
    let at = pointer;
    for (const part of parts) {
      view(at, part.length).set(part);
      at += part.length;
    }
    return pointer;
  };
  const rgb = ([red, green, blue]) => (red << 16) | (green << 8) | blue;

  return {
    // Whether the key filter lets the code point `character` through while
    // `separator` is the decimal separator.
    accepts(character, separator) {
      const setting = encoder.encode(separator);
      put(setting);
      return exports.velmora_accepts(character, setting.length) !== 0;
    },
    // One run of the conversion command over the fields' `texts` (in the
    // description's field order): { steps, error, notification }.
    convert(texts, separator) {
      const parts = [...texts, separator].map((t) => encoder.encode(t));
      const sizes = new Uint8Array(Uint32Array.from(parts, (part) => part.length).buffer);
      put(sizes, ...parts);
      return JSON.parse(utf8.decode(answer(exports.velmora_convert())));
    },
    // What a box shows of `message`.
    shownMessage(message) {
      const units = new Uint16Array(message.length);
      for (let i = 0; i < message.length; ++i) units[i] = message.charCodeAt(i);
      put(new Uint8Array(units.buffer));
      utf16 ??= new TextDecoder("utf-16le");
      return utf16.decode(answer(exports.velmora_shown_message(units.length)));
    },
    // The glyph's coverage of a square of `side` device pixels, row by row.
    glyphCoverage(glyph, side) { return answer(exports.velmora_glyph_coverage(glyph, side)).slice(); },
    // The index of the picture, of those made for `ratios`, drawn at `ratio`.
    logoFor(ratios, ratio) {
      put(new Uint8Array(Float64Array.from(ratios).buffer));
      return exports.velmora_logo_for(ratios.length, ratio);
    },
    // `wanted` ([red, green, blue]) as it reads on `background` with at least
    // `minimum` contrast.
    readableOn(wanted, background, minimum) {
      const ink = exports.velmora_readable_on(rgb(wanted), rgb(background), minimum);
      return [(ink >> 16) & 0xFF, (ink >> 8) & 0xFF, ink & 0xFF];
    },
  };
};
