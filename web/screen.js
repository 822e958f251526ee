// The game's picture on the page: scaled by the largest whole factor that fits the
// viewport (or down to fit, where even 1 does not), centred on whole device pixels, with a
// backing store of the device's pixels so that it stays crisp on HiDPI screens.

// The picture's size in CSS pixels for a viewport, and whether that is a whole factor.
function fitPicture(width, height, viewWidth, viewHeight) {
  const fit = Math.min(viewWidth / width, viewHeight / height);
  const factor = fit >= 1 ? Math.floor(fit) : fit;
  return { cssWidth: width * factor, cssHeight: height * factor, whole: fit >= 1 };
}

export class Screen {
  #canvas;
  #context;
  #frame; // the game's pixels, 1:1
  #frameContext;
  #image = null;

  // `width` x `height`: the game's logical screen, as the game tells it.
  constructor(canvas, width, height) {
    this.#canvas = canvas;
    this.#context = canvas.getContext('2d', { alpha: false });
    this.#frame = document.createElement('canvas');
    this.#frame.width = width;
    this.#frame.height = height;
    this.#frameContext = this.#frame.getContext('2d', { alpha: false });
  }

  // Sizes and places the canvas for the window as it is now. Returns the free height
  // below the picture, in CSS pixels.
  layout() {
    const ratio = window.devicePixelRatio || 1;
    // The page never scrolls and has no scroll bars, so this is its room; unlike the
    // root element's client size, reading it does not make the browser lay out the page.
    const viewWidth = window.innerWidth;
    const viewHeight = window.innerHeight;
    const { width, height } = this.#frame;
    const { cssWidth, cssHeight, whole } = fitPicture(width, height, viewWidth, viewHeight);
    // On whole device pixels, so that no edge falls between two and blurs.
    const snap = (v) => Math.round(v * ratio) / ratio;
    const left = snap((viewWidth - cssWidth) / 2);
    const top = snap((viewHeight - cssHeight) / 2);
    const style = this.#canvas.style;
    style.left = `${left}px`;
    style.top = `${top}px`;
    style.width = `${cssWidth}px`;
    style.height = `${cssHeight}px`;
    this.#canvas.width = Math.max(1, Math.round(cssWidth * ratio));
    this.#canvas.height = Math.max(1, Math.round(cssHeight * ratio));
    // Blocks stay sharp when enlarged; a picture squeezed below its size is averaged
    // rather than losing whole rows of text.
    const shrunk = this.#canvas.width < width || !whole;
    this.#context.imageSmoothingEnabled = shrunk;
    this.#context.imageSmoothingQuality = 'high';
    style.imageRendering = shrunk ? 'auto' : 'pixelated';
    if (this.#image !== null) this.#draw();
    return viewHeight - top - cssHeight;
  }

  // Shows a frame: `rgba` holds its pixels as R, G, B, A bytes.
  present(rgba) {
    const { width, height } = this.#frame;
    if (this.#image === null || this.#image.data !== rgba) {
      this.#image = new ImageData(rgba, width, height);
    }
    this.#frameContext.putImageData(this.#image, 0, 0);
    this.#draw();
  }

  #draw() {
    const canvas = this.#canvas;
    this.#context.drawImage(this.#frame, 0, 0, canvas.width, canvas.height);
  }
}
