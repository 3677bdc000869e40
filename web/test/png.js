// Reads the PNG screenshots the browser takes (8-bit RGB or RGBA, not interlaced) into pixels,
// and measures them: how much of a picture is lit, and how much two pictures differ.
'use strict';
const zlib = require('zlib');

function decode(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      channels = {2: 3, 6: 4}[colour];
      if (depth !== 8 || !channels || interlace) throw new Error('unexpected PNG layout');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  const line = Buffer.alloc(stride), previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (row[x] + predictor) & 255;
    }
    for (let x = 0; x < width; ++x) {
      const to = (y * width + x) * 4;
      line.copy(pixels, to, x * channels, x * channels + 3);
      pixels[to + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    line.copy(previous);
  }
  return {width, height, pixels};
}

// The share of pixels brighter than a dark grey.
function litShare(image) {
  let lit = 0;
  for (let at = 0; at < image.pixels.length; at += 4) {
    const p = image.pixels;
    if (p[at] + p[at + 1] + p[at + 2] > 96) ++lit;
  }
  return lit / (image.width * image.height);
}

// The share of pixels whose colour differs noticeably between two pictures of one size.
function differingShare(one, other) {
  if (one.width !== other.width || one.height !== other.height) return 1;
  let differing = 0;
  for (let at = 0; at < one.pixels.length; at += 4) {
    const d = Math.abs(one.pixels[at] - other.pixels[at]) +
              Math.abs(one.pixels[at + 1] - other.pixels[at + 1]) +
              Math.abs(one.pixels[at + 2] - other.pixels[at + 2]);
    if (d > 48) ++differing;
  }
  return differing / (one.width * one.height);
}

module.exports = {decode, litShare, differingShare};
