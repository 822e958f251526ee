// The game's picture on the page, where the layout (layout.js) puts it, crisp on HiDPI
// screens. Enlarged, it stays at the game's own pixels and the browser's compositor
// enlarges it pixel for pixel (image-rendering: pixelated): a copy at the device's pixels
// on the page's thread, every frame, costs a phone most of its frame. Squeezed below its
// size, or by an uneven factor, it is averaged into a backing store of the device's pixels.

export class Screen {
  #canvas;
  #context;
  #frame; // the game's pixels, 1:1
  #frameContext = null; // made when first needed: at one device pixel per game pixel, never
  #image = null;

  // `width` x `height`: the game's logical screen, as the game tells it.
  constructor(canvas, width, height) {
    this.#canvas = canvas;
    this.#context = canvas.getContext('2d', { alpha: false });
    this.#frame = document.createElement('canvas');
    this.#frame.width = width;
    this.#frame.height = height;
  }

  // Sizes and places the canvas at its place in CSS pixels (left, top, width, height);
  // `whole`: whether that is a whole number of device pixels per game pixel.
  place({ left, top, width, height, whole }) {
    const ratio = window.devicePixelRatio || 1;
    const style = this.#canvas.style;
    style.left = `${left}px`;
    style.top = `${top}px`;
    style.width = `${width}px`;
    style.height = `${height}px`;
    const device = [
      Math.max(1, Math.round(width * ratio)),
      Math.max(1, Math.round(height * ratio)),
    ];
    // Blocks stay sharp when enlarged; a picture squeezed below its size is averaged
    // rather than losing whole rows of text.
    const shrunk = device[0] < this.#frame.width || !whole;
    [this.#canvas.width, this.#canvas.height] = shrunk
      ? device
      : [this.#frame.width, this.#frame.height];
    this.#context.imageSmoothingEnabled = shrunk;
    this.#context.imageSmoothingQuality = 'high';
    style.imageRendering = shrunk ? 'auto' : 'pixelated';
    if (this.#image !== null) this.#draw();
  }

  // Shows a frame: `rgba` holds its pixels as R, G, B, A bytes.
  present(rgba) {
    const { width, height } = this.#frame;
    if (this.#image === null || this.#image.data !== rgba) {
      this.#image = new ImageData(rgba, width, height);
    }
    this.#draw();
  }

  // At the game's own pixels the picture goes straight onto the page's canvas: one copy a
  // frame, not two.
  #draw() {
    const canvas = this.#canvas;
    const direct = canvas.width === this.#frame.width && canvas.height === this.#frame.height;
    if (!direct) this.#frameContext ??= this.#frame.getContext('2d', { alpha: false });
    // Pixels in a memory the game has since grown are gone; its next frame brings them.
    if (this.#image.data.length > 0) {
      (direct ? this.#context : this.#frameContext).putImageData(this.#image, 0, 0);
    }
    if (!direct) this.#context.drawImage(this.#frame, 0, 0, canvas.width, canvas.height);
  }
}
