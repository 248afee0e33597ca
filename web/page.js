// The window in the browser, built from the window's description (made into
// the page as VELMORA_FORM): every control at its place, the key filter, the
// conversion command's steps shown one box at a time, what screen readers are
// told. The rules are the module's (makeVelmoraCore); this script maps them
// onto the page.
"use strict";

(async () => {
  // The longest the separator's lookup waits for the page to be idle.
  const kIdleWaitMs = 1000;
  const form = VELMORA_FORM;
  // The module (a promise) and the language's separator are made when first
  // needed, at the latest just after the page is shown: a key that passes
  // whatever the separator needs neither.
  let made = null;
  let ready = null;  // the module's functions, once made
  const core = () => (made ??= makeVelmoraCore().then((module) => (ready = module)));
  const main = document.getElementById("page");
  const page = document.getElementById("window");
  const notification = document.getElementById("notification");
  const controls = new Map();  // name -> element
  const edits = [];  // in tab order
  let lastField = null;  // the edit the keyboard was in

  // The decimal separator of the browser's language: one character, else ".".
  const separatorOf = (language) => {
    const part = new Intl.NumberFormat(language).formatToParts(1.5).find((p) => p.type === "decimal");
    const text = part ? part.value : ".";
    return [...text].length === 1 ? text : ".";
  };
  let separatorInForce = null;
  const separator = () => (separatorInForce ??= separatorOf(navigator.language));
  window.addEventListener("languagechange", () => { separatorInForce = null; });
  const alwaysAccepted = new Set(form.acceptedWhateverTheSeparator);
  const acceptedAnyway = (text) => [...text].every((c) => alwaysAccepted.has(c.codePointAt(0)));
  // What of the typed `text` passes the key filter.
  const accepted = (module, text) =>
    [...text].filter((c) => alwaysAccepted.has(c.codePointAt(0)) || module.accepts(c.codePointAt(0), separator()))
      .join("");

  // The interface's CJK font (the family page.css names), made from the
  // page's bytes before the first layout: the captions are laid out in it at
  // once, with no search of the system's fonts for their characters.
  document.fonts.add(new FontFace("Velmora CJK", velmoraBytesOf("font")));

  page.style.width = `${form.clientWidth}px`;
  page.style.height = `${form.clientHeight}px`;
  document.title = form.title;

  const place = (element, control) => {
    const [left, top, width, height] = control.rect;
    Object.assign(element.style, { left: `${left}px`, top: `${top}px`, width: `${width}px`, height: `${height}px` });
    element.classList.add(control.font.face);
    element.style.fontSize = `${control.font.pixels}px`;
    element.dataset.control = control.name;
  };
  // A label names its field through `for`; it needs no name of its own.
  const describe = (element, control) => {
    if (control.accessibleName && !control.labels) element.setAttribute("aria-label", control.accessibleName);
    if (control.accessibleDescription) {
      const said = document.createElement("span");
      said.id = `${control.name}-description`;
      said.hidden = true;  // read by screen readers, never laid out
      said.textContent = control.accessibleDescription;
      main.append(said);
      element.setAttribute("aria-describedby", said.id);
    }
  };

  // The background the controls are drawn on, as [red, green, blue].
  const background = () => getComputedStyle(page).backgroundColor.match(/\d+/g).slice(0, 3).map(Number);
  // The link's blue, lighter where the background is dark; the user's own link
  // colour under forced colours.
  const followBackground = async () => {
    const ink = (await core()).readableOn(form.linkInk, background(), form.textContrast);
    document.documentElement.style.setProperty("--link", `rgb(${ink.join(",")})`);
  };

  // Pictures drawn in device pixels, again when the density changes.
  const drawers = [];
  const redraw = () => Promise.all(drawers.map((draw) => draw(window.devicePixelRatio || 1)));
  const followDensity = () => {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener("change", () => {
      redraw();
      followDensity();
    }, { once: true });
  };

  // The glyph sampled at the device pixels' centres, in its ink (the text's
  // colour under forced colours).
  const glyphCanvas = (control) => {
    const canvas = document.createElement("canvas");
    const side = form.glyphPixels;
    canvas.style.width = canvas.style.height = `${side}px`;
    canvas.setAttribute("aria-hidden", "true");
    drawers.push(async (ratio) => {
      const module = await core();
      const pixels = Math.round(side * ratio);
      canvas.width = canvas.height = pixels;
      const context = canvas.getContext("2d");
      const covered = module.glyphCoverage(control.glyph, pixels);
      const forced = matchMedia("(forced-colors: active)").matches;
      context.fillStyle = forced ? getComputedStyle(page).color
        : `rgb(${module.readableOn(control.glyphInk, background(), form.graphicContrast).join(",")})`;
      for (let y = 0; y < pixels; ++y) {
        for (let x = 0; x < pixels; ++x) if (covered[y * pixels + x]) context.fillRect(x, y, 1, 1);
      }
    });
    return canvas;
  };

  // The logo: the picture made for the density, scaled smoothly where the
  // ratio is not one it was made for.
  // The pictures (their ratios, sizes and sources: the pixels at ratio 1,
  // the outlines above) are read, and each source is decoded, when first
  // drawn, after the fields take keys.
  let logoData = null;
  const logo = () => (logoData ??= JSON.parse(document.getElementById("logos").textContent));
  const decoded = new Map();  // source -> its image, once decoded
  const imageOf = (source) => {
    if (!decoded.has(source)) {
      const image = new Image();
      image.src = logo().sources[source];
      decoded.set(source, image.decode().then(() => image));
    }
    return decoded.get(source);
  };
  // Its size is the picture's for ratio 1, known once the module is made:
  // nothing until it is first drawn.
  const logoCanvas = () => {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 0;
    canvas.setAttribute("aria-hidden", "true");
    drawers.push(async (ratio) => {
      const module = await core();
      const { pictures } = logo();
      const ratios = pictures.map((logo) => logo.pixelRatio);
      const natural = pictures[module.logoFor(ratios, 1)];
      canvas.style.width = `${natural.width}px`;
      canvas.style.height = `${natural.height}px`;
      const picture = pictures[module.logoFor(ratios, ratio)];
      const image = await imageOf(picture.source);
      canvas.width = Math.round(natural.width * ratio);
      canvas.height = Math.round(natural.height * ratio);
      const context = canvas.getContext("2d");
      context.imageSmoothingQuality = "high";
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
    });
    return canvas;
  };

  const siteUrl = `http://${form.siteAddress}/`;
  const siteLink = (element) => {
    element.href = siteUrl;
    element.target = "_blank";
    element.rel = "noopener noreferrer";
    element.tabIndex = -1;
    element.draggable = false;
  };

  // The link's tooltip: after the pointer has rested on it, for a while at most.
  const tooltipFor = (element) => {
    let timer = 0;
    let tooltip = null;
    const hide = () => {
      clearTimeout(timer);
      if (tooltip) tooltip.remove();
      tooltip = null;
    };
    element.addEventListener("mouseenter", (event) => {
      hide();
      const at = { x: event.clientX, y: event.clientY };
      timer = setTimeout(() => {
        tooltip = document.createElement("div");
        tooltip.className = "tooltip";
        tooltip.setAttribute("role", "tooltip");
        tooltip.textContent = form.linkTooltip;
        tooltip.style.left = `${at.x}px`;
        tooltip.style.top = `${at.y + 20}px`;
        document.body.append(tooltip);
        timer = setTimeout(hide, form.tooltipShowMs);
      }, form.tooltipPauseMs);
    });
    element.addEventListener("mouseleave", hide);
    element.addEventListener("mousedown", hide);
  };

  for (const control of form.controls) {
    let element;
    switch (control.kind) {
      case "speed-button": {
        element = document.createElement("button");
        element.type = "button";
        element.className = "speed";
        element.tabIndex = -1;
        const group = document.createElement("span");
        group.style.display = "flex";
        group.style.alignItems = "center";
        group.style.gap = control.caption ? `${form.glyphCaptionGap}px` : "0";
        group.append(glyphCanvas(control));
        if (control.caption) {
          const caption = document.createElement("span");
          caption.textContent = control.caption;
          group.append(caption);
        }
        element.append(group);
        // The keyboard stays in its field.
        element.addEventListener("mousedown", (event) => event.preventDefault());
        break;
      }
      case "label":
        element = document.createElement("label");
        element.className = "label";
        element.textContent = control.caption;
        if (control.labels) element.htmlFor = control.labels;
        break;
      case "edit":
        element = document.createElement("input");
        element.type = "text";
        element.className = "edit";
        element.id = control.name;
        element.spellcheck = false;
        element.autocomplete = "off";
        element.setAttribute("autocapitalize", "off");
        edits[control.tabOrder] = element;
        break;
      case "link":
        element = document.createElement("a");
        element.className = "link";
        element.textContent = control.caption;
        siteLink(element);
        element.style.padding = `${form.linkMargin}px 0 0 ${form.linkMargin}px`;
        tooltipFor(element);
        break;
      case "picture":
        element = document.createElement("a");
        element.className = "picture";
        siteLink(element);
        element.append(logoCanvas());
        break;
    }
    place(element, control);
    describe(element, control);
    controls.set(control.name, element);
    page.append(element);
  }
  // A change of scheme or of forced colours changes the background and the inks.
  for (const query of ["(forced-colors: active)", "(prefers-color-scheme: dark)"]) {
    matchMedia(query).addEventListener("change", () => {
      followBackground();
      redraw();
    });
  }

  // What screen readers are told after a conversion: a polite notice.
  const announce = (text) => {
    notification.textContent = "";
    requestAnimationFrame(() => { notification.textContent = text; });
  };

  // A box: modal, captioned with the title, showing `shown` (the message as
  // the box rule shortens it), the keyboard on OK; Return, Space or Escape
  // closes it and the keyboard goes back to its field.
  const box = (shown, error) => new Promise((resolve) => {
    const shade = document.createElement("div");
    shade.className = "shade";
    const dialog = document.createElement("div");
    dialog.className = "box";
    dialog.setAttribute("role", "alertdialog");
    dialog.setAttribute("aria-modal", "true");
    dialog.id = "box";
    const caption = document.createElement("div");
    caption.className = "caption";
    caption.id = "box-caption";
    caption.textContent = form.title;
    const body = document.createElement("div");
    body.className = "body";
    if (error) {
      const icon = document.createElement("span");
      icon.className = "icon";
      icon.textContent = "×";
      icon.setAttribute("aria-hidden", "true");
      body.append(icon);
    }
    const text = document.createElement("p");
    text.className = "message";
    text.id = "box-message";
    text.textContent = shown;
    body.append(text);
    const buttons = document.createElement("div");
    buttons.className = "buttons";
    const ok = document.createElement("button");
    ok.type = "button";
    ok.textContent = "OK";
    buttons.append(ok);
    dialog.append(caption, body, buttons);
    dialog.setAttribute("aria-labelledby", caption.id);
    dialog.setAttribute("aria-describedby", text.id);
    shade.append(dialog);
    page.inert = true;
    main.append(shade);
    const close = () => {
      shade.remove();
      page.inert = false;
      if (lastField) lastField.focus();
      resolve();
    };
    ok.addEventListener("click", close);
    dialog.addEventListener("keydown", (event) => {
      if (event.key === "Tab") event.preventDefault();  // the one button keeps the keyboard
      if (event.key === "Escape") {
        event.preventDefault();
        close();
      }
    });
    shade.addEventListener("mousedown", (event) => { if (event.target === shade) event.preventDefault(); });
    ok.focus();
  });

  let running = false;
  const convert = async () => {
    if (running) return;
    running = true;
    try {
      const module = await core();
      const texts = form.fields.map((name) => controls.get(name).value);
      const answer = module.convert(texts, separator());
      for (const step of answer.steps) {
        if (step.field !== undefined) {
          controls.get(step.field).value = step.text;
        } else {
          await box(module.shownMessage(step.message), false);
        }
      }
      if (answer.error !== null) await box(module.shownMessage(answer.error), true);
      if (answer.notification) announce(answer.notification);
    } finally {
      running = false;
      // Runs counted, for whoever waits for one to end.
      document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
    }
  };
  const clear = () => { for (const edit of edits) edit.value = ""; };

  // Each control runs the command the description gives it (the link and
  // the logo open the site as links do).
  const commands = { convert, clear };
  for (const control of form.controls) {
    if (commands[control.command]) controls.get(control.name).addEventListener("click", commands[control.command]);
  }

  const typeInto = (edit, text) => edit.setRangeText(text, edit.selectionStart, edit.selectionEnd, "end");
  // Keys typed that the module judges, in their order: while one waits for
  // the module, the keys after it wait too. Each is put where its field's
  // caret is when the module is there (a few milliseconds after the page
  // opens, at most).
  const waiting = [];  // [edit, text]
  const typeWaiting = (module) => {
    for (const [edit, text] of waiting.splice(0)) {
      const passed = accepted(module, text);
      if (passed) typeInto(edit, passed);
    }
  };
  for (const [index, edit] of edits.entries()) {
    edit.addEventListener("focus", () => { lastField = edit; });
    edit.addEventListener("keydown", (event) => {
      // Tab and Shift+Tab go round the four fields.
      if (event.key === "Tab" && !event.ctrlKey && !event.altKey) {
        event.preventDefault();
        edits[(index + (event.shiftKey ? edits.length - 1 : 1)) % edits.length].focus();
        return;
      }
      if (event.key === "Enter" && event.ctrlKey) {
        event.preventDefault();
        convert();
        return;
      }
      // Enter and Escape do nothing; nor does any Ctrl+letter key (their
      // control characters never reach a field), nor Ctrl+Backspace.
      const letter = event.key.length === 1 && /[a-z]/i.test(event.key);
      if (event.key === "Enter" || event.key === "Escape" ||
          (event.ctrlKey && !event.altKey && (letter || event.key === "Backspace"))) {
        event.preventDefault();
      }
    });
    // Typed characters pass the key filter one by one; a paste or a drop
    // takes any text, judged when converting.
    edit.addEventListener("beforeinput", (event) => {
      if (event.inputType !== "insertText" || event.data === null) return;
      if (waiting.length > 0 || !(ready || acceptedAnyway(event.data))) {
        event.preventDefault();
        waiting.push([edit, event.data]);
        if (waiting.length === 1) core().then(typeWaiting);
        return;
      }
      if (!ready) return;  // all of it passes whatever the separator
      const passed = accepted(ready, event.data);
      if (passed === event.data) return;
      event.preventDefault();
      if (passed) typeInto(edit, passed);
    });
  }
  edits[0].focus();
  lastField = edits[0];
  // The rest once the first frame is on the screen, a step at a time: the
  // window is shown and the fields take keys before the module is made and
  // the pictures drawn (the module's unpacking and compiling would otherwise
  // take the processor from the first frame's drawing), and the language's
  // separator is looked up when the page is idle (the first key that needs
  // it looks it up itself).
  const nextTask = () => new Promise((resolve) => setTimeout(resolve));
  const firstFrameShown = () => new Promise((resolve) => {
    if (!PerformanceObserver.supportedEntryTypes?.includes("paint")) {
      requestAnimationFrame(resolve);
      return;
    }
    const observer = new PerformanceObserver(() => {
      observer.disconnect();
      resolve();
    });
    observer.observe({ type: "paint", buffered: true });
  });
  await firstFrameShown();
  await nextTask();
  await core();
  await nextTask();
  await followBackground();
  await redraw();
  followDensity();
  if ("requestIdleCallback" in window) {
    requestIdleCallback(separator, { timeout: kIdleWaitMs });
  } else {
    setTimeout(separator);
  }
  document.body.dataset.ready = "true";
})();
