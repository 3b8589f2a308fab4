// WCAG 2's contrast of colours, and what a rectangle of a screenshot shows.

// The relative luminance of an sRGB colour, and the contrast ratio of two.
export function luminance([r, g, b]) {
  const linear = (c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
export function contrast(a, b) {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

// What the pixels of a rectangle of the image (decodePng's) show: its background (the
// commonest colour), the colour that stands out most from it (a glyph's core is drawn in
// the text's own colour; its antialiased edges only come closer to the background), and
// how many pixels differ visibly from the background.
export function inkOf(image, {x, y, width, height}) {
  const counts = new Map();
  const colours = [];
  for (let row = Math.round(y); row < Math.round(y + height); ++row) {
    for (let column = Math.round(x); column < Math.round(x + width); ++column) {
      const at = (row * image.width + column) * 4;
      const colour = [image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]];
      const key = colour.join(',');
      counts.set(key, (counts.get(key) ?? 0) + 1);
      colours.push(colour);
    }
  }
  const background = [...counts].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
  let ratio = 1;
  let ink = 0;
  for (const colour of colours) {
    const c = contrast(colour, background);
    ratio = Math.max(ratio, c);
    if (c >= 1.5) ++ink;
  }
  return {background, ratio, ink};
}
