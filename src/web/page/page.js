// The window as a page: a view over the WebAssembly module's window
// controller, as the Qt and Win32 windows are over theirs. Everything the
// page shows (texts, places, colours) comes from the module's tables, and
// every decision (the terms gate, what a drop is, a busy window, the walk
// through the pages) from its controller; the page only builds the controls,
// forwards the user's events and does what the controller asks.
'use strict';

(() => {
  // Pictures the bundler put into the page itself, by file name; a hosted
  // page loads them beside it instead.
  const assetsElement = document.getElementById('page-assets');
  const assets = assetsElement ? JSON.parse(assetsElement.textContent) : {};
  const assetUrl = (file) => assets[file] || file;

  const make = (tag, className, parent) => {
    const element = document.createElement(tag);
    if (className) element.className = className;
    if (parent) parent.append(element);
    return element;
  };

  const place = (element, control) => {
    element.style.left = `${control.left}px`;
    element.style.top = `${control.top}px`;
    element.style.width = `${control.width}px`;
    element.style.height = `${control.height}px`;
  };

  // Tab stops in their tab order; a label just before the control it names,
  // so it is read first; whatever else after them.
  function inDocumentOrder(controls, labelFor) {
    const stops = controls.filter((c) => c.tabOrder >= 0).sort((a, b) => a.tabOrder - b.tabOrder);
    const ordered = [];
    for (const stop of stops) {
      for (const c of controls) {
        if (labelFor[c.name] === stop.name) ordered.push(c);
      }
      ordered.push(stop);
    }
    return ordered.concat(controls.filter((c) => !ordered.includes(c)));
  }

  // Whether the text's last line shows from its top to its bottom in
  // `pane`: where the browser laid out its last character, against the
  // pane's inside. The scroll position alone would not say that the line can
  // be read.
  function lastLineShown(pane, textNode) {
    const text = textNode.data.trimEnd();
    if (text.length === 0 || pane.offsetHeight === 0) return false;
    const range = document.createRange();
    const lastCharacter = Array.from(text.slice(-2)).pop();  // a surrogate pair whole
    range.setStart(textNode, text.length - lastCharacter.length);
    range.setEnd(textNode, text.length);
    const rects = range.getClientRects();
    if (rects.length === 0) return false;
    const line = rects[rects.length - 1];
    const box = pane.getBoundingClientRect();
    const scale = box.height / pane.offsetHeight;  // the design's transform
    const top = box.top + pane.clientTop * scale;
    const bottom = top + pane.clientHeight * scale;
    // Layout rounds to a device pixel.
    const slack = 1 / window.devicePixelRatio;
    return line.top >= top - slack && line.bottom <= bottom + slack;
  }

  class PageView {
    constructor(tables, root) {
      this.tables = tables;
      this.texts = tables.texts;
      this.names = tables.accessibleNames;
      this.controls = new Map();  // control name -> element
      this.pages = [];            // {caption, element, stops}
      this.shownCaption = '';
      this.roms = new Map();      // a ROM's name -> the File last taken under it
      this.outputUrl = null;
      this.outputName = '';
      // Calls the controller waits on (a box, the file chooser, a ROM's
      // bytes, a progress bar's paint): while one is pending the
      // controller is suspended inside it and takes no other call.
      this.pending = 0;
      this.ended = false;
      this.controller = null;
      this.Build(root);
    }

    // --- building the window ---------------------------------------------

    Build(root) {
      const t = this.tables;
      const style = document.documentElement.style;
      style.setProperty('--design-width', `${t.clientWidth}px`);
      style.setProperty('--design-height', `${t.clientHeight}px`);
      // The windows' font where it is installed, else the stand-ins they name.
      style.setProperty('--font-family',
                        `"${t.font.family}", Gulim, NanumGothic, "Nanum Gothic", sans-serif`);
      style.setProperty('--font-size', `${t.font.pixelSize}px`);
      const colors = {
        '--panel': 'panel', '--progress-track': 'progressTrack', '--progress-fill': 'progressFill',
        '--stand-in': 'standInNotice', '--stand-in-text': 'standInNoticeText',
        '--hotspot-frame': 'hotspotFrame',
      };
      for (const [variable, key] of Object.entries(colors)) {
        style.setProperty(variable, t.colors[key]);
      }

      const heading = make('h1', 'visually-hidden', root);
      heading.textContent = t.applicationTitle;
      this.stage = make('div', 'stage', root);
      this.design = make('div', 'design', this.stage);
      if (t.standInNotice) this.AddControl(t.standInNotice, this.design).classList.add('stand-in');
      for (const control of t.windowControls) this.AddControl(control, this.design);

      const notebookEntry = t.windowControls.find((c) => c.kind === 'notebook');
      const notebook = this.controls.get(notebookEntry.name);
      for (const page of t.pages) {
        const element = make('div', 'page', notebook);
        element.hidden = true;
        const box = this.AddControl(page.groupBox, element);
        const ordered = inDocumentOrder(page.controls, t.labelFor);
        for (const control of ordered) this.AddControl(control, box);
        const stops = ordered.filter((c) => c.tabOrder >= 0).map((c) => this.controls.get(c.name));
        this.pages.push({caption: page.caption, element, stops});
      }
      this.notebook = notebook;

      // What the page shows once the window would have closed, where the
      // notebook was.
      this.endedPanel = make('div', 'ended control', this.design);
      place(this.endedPanel, notebookEntry);
      this.endedPanel.hidden = true;
      this.endedPanel.setAttribute('role', 'status');
      this.endedText = make('p', '', this.endedPanel);
      this.endedText.tabIndex = -1;

      this.dropHint = make('div', 'drop-hint control', this.design);
      place(this.dropHint, notebookEntry);
      this.dropHint.textContent = this.texts.dropHint || '';
      this.dropHint.setAttribute('aria-hidden', 'true');

      this.fileInput = make('input', '', document.body);
      this.fileInput.type = 'file';
      this.fileInput.hidden = true;
      this.fileInput.accept = this.texts.romFilterPattern.replace(/^\*/, '');
      this.fileInput.setAttribute('aria-label', this.texts.openDialogTitle);
      this.chooser = null;  // the pending ChooseFile's resolve

      this.box = this.BuildBox();
    }

    AddControl(control, parent) {
      const name = control.name;
      const spoken = this.names[name];
      let element;
      switch (control.kind) {
        case 'picture': {
          element = make('img', 'picture', parent);
          const pictures = [...this.tables.backgrounds]
              .sort((a, b) => a.scalePercent - b.scalePercent);
          element.src = assetUrl(pictures[0].file);
          element.srcset = pictures
              .map((p) => `${assetUrl(p.file)} ${p.scalePercent / 100}x`).join(', ');
          element.alt = spoken;
          element.draggable = false;
          break;
        }
        case 'shape':
          element = make('a', 'shape', parent);
          element.href = this.tables.homepageUrl;
          element.target = '_blank';
          element.rel = 'noopener';
          element.setAttribute('aria-keyshortcuts', this.texts.homepageKeyName);
          element.draggable = false;
          break;
        case 'notebook':
          element = make('div', 'notebook', parent);
          element.setAttribute('role', 'group');
          break;
        case 'groupBox': {
          element = make('div', 'group-box', parent);
          element.setAttribute('role', 'group');
          const caption = make('h2', 'caption', element);
          caption.id = `${name}-caption`;
          caption.textContent = control.text;
          if (spoken === control.text) {
            element.setAttribute('aria-labelledby', caption.id);
          } else {
            element.setAttribute('aria-label', spoken);
          }
          break;
        }
        case 'button':
          element = make('button', 'button', parent);
          element.type = 'button';
          element.textContent = control.text;
          // Browse is where a ROM comes in: it says that a drop brings one too.
          if (name === 'Button4' && this.texts.dropHint) element.title = this.texts.dropHint;
          break;
        case 'textPane': {
          element = make('div', 'text-pane', parent);
          element.setAttribute('role', 'region');
          const text = make('p', 'text', element);
          text.textContent = control.text;
          break;
        }
        case 'label': {
          const labelled = this.tables.labelFor[name];
          element = make(labelled ? 'label' : 'p', 'label', parent);
          if (labelled) element.htmlFor = labelled;
          element.textContent = control.text;
          break;
        }
        case 'edit':
          element = make('input', 'edit', parent);
          element.type = 'text';
          element.readOnly = true;
          element.value = control.text;
          element.autocomplete = 'off';
          element.spellcheck = false;
          break;
        case 'progressBar':
          element = make('progress', 'progress-bar', parent);
          element.max = 100;
          element.value = 0;
          break;
        default:
          throw new Error(`unknown control kind ${control.kind}`);
      }
      element.id = name;
      element.classList.add('control');
      place(element, control);
      // The name the windows give it, where its own text would say less; a
      // labelled field is named by its label.
      const labelled = Object.values(this.tables.labelFor).includes(name);
      const namedOtherwise = labelled || ['picture', 'groupBox'].includes(control.kind);
      if (spoken && spoken !== control.text && !namedOtherwise) {
        element.setAttribute('aria-label', spoken);
      }
      // The tab order is the document's; what the tables keep out of it can
      // still be reached otherwise (the homepage by its key).
      if (['shape', 'button', 'textPane', 'edit'].includes(control.kind)) {
        element.tabIndex = control.tabOrder < 0 ? -1 : 0;
      }
      if (control.kind === 'button') element.disabled = !control.enabled;
      this.controls.set(name, element);
      return element;
    }

    BuildBox() {
      const box = make('dialog', 'box', document.body);
      const title = make('h2', '', box);
      title.id = 'box-title';
      title.textContent = this.tables.applicationTitle;
      const text = make('p', '', box);
      text.id = 'box-text';
      box.setAttribute('aria-labelledby', title.id);
      box.setAttribute('aria-describedby', text.id);
      const buttons = make('div', 'buttons', box);
      // The answer goes back at once, from the click or the Escape key
      // itself: the box's close event comes a task later, and whatever the
      // player does in between would find the controller still waiting.
      // Escape and any other close answer no.
      box.addEventListener('cancel', () => this.SettleBox(false));
      box.addEventListener('close', () => {
        // One that comes after the next box opened is the last box's.
        if (!box.open) this.SettleBox(false);
      });
      return {dialog: box, text, buttons};
    }

    SettleBox(yes) {
      const settle = this.boxSettle;
      this.boxSettle = null;
      if (settle) settle(yes);
    }

    // --- the controller's side: what the page forwards to it -------------

    Attach(controller) {
      this.controller = controller;
      for (const [name, element] of this.controls) {
        if (element.tagName === 'BUTTON') {
          element.addEventListener('click', () => this.Forward(() => controller[`${name}Click`]()));
        }
      }
      const shape = this.controls.get('Shape1');
      const homepage = (event) => {
        if (this.ended) return;  // the window has gone: a plain link
        event.preventDefault();
        this.Forward(() => controller.Shape1MouseDown());
      };
      shape.addEventListener('click', homepage);
      shape.addEventListener('auxclick', (event) => {
        if (event.button === 1) homepage(event);
      });
      document.addEventListener('keydown', (event) => {
        if (event.key !== this.texts.homepageKeyName || event.ctrlKey || event.altKey ||
            event.metaKey || event.shiftKey) {
          return;
        }
        event.preventDefault();  // the browser's own help
        if (!event.repeat) this.Forward(() => controller.Shape1MouseDown());
      });
      this.design.addEventListener('mousemove', (event) => {
        const [x, y] = this.DesignPoint(event);
        this.Forward(() => controller.Image1MouseMove(x, y));
      });
      this.design.addEventListener('mouseleave', () => {
        this.Forward(() => controller.Image1MouseMove(-1, -1));
      });

      const terms = this.controls.get('RichEdit1');
      const termsText = terms.firstElementChild.firstChild;
      const measure = () => this.Forward(() => {
        if (!controller.TermsGateWaiting()) return;
        controller.TermsPaneChanged(terms.scrollHeight > terms.clientHeight,
                                    lastLineShown(terms, termsText));
      });
      terms.addEventListener('scroll', measure);
      new ResizeObserver(measure).observe(terms);
      new ResizeObserver(measure).observe(terms.firstElementChild);

      this.WatchDrops();
      this.fileInput.addEventListener('change', () => {
        const file = this.fileInput.files[0];
        this.SettleChooser(file ? this.KeepRom(file) : null);
      });
      this.fileInput.addEventListener('cancel', () => this.SettleChooser(null));

      window.addEventListener('resize', () => this.FitToScreen());
      this.FitToScreen();
      // Leaving while the controller waits (the job among others) is asked
      // about, as the window refuses to close while the job runs.
      window.addEventListener('beforeunload', (event) => {
        if (this.pending > 0) event.preventDefault();
      });
      this.Forward(() => controller.FormCreate());
    }

    // Calls the controller unless it waits on the page (a modal loop would
    // not deliver the event either) or the window has gone; what is not
    // forwarded is dropped.
    Forward(call) {
      if (this.pending > 0 || this.ended || this.calling) return undefined;
      this.calling = true;
      try {
        return call();
      } finally {
        this.calling = false;
      }
    }

    // A promise the controller waits on.
    Hold(promise) {
      this.pending += 1;
      const release = () => {
        this.pending -= 1;
      };
      promise.then(release, release);
      return promise;
    }

    DesignPoint(event) {
      const box = this.design.getBoundingClientRect();
      const scale = box.width / this.tables.clientWidth;
      return [Math.floor((event.clientX - box.left) / scale),
              Math.floor((event.clientY - box.top) / scale)];
    }

    FitToScreen() {
      const width = document.documentElement.clientWidth;
      const height = window.innerHeight;
      const scale = Math.min(1, width / this.tables.clientWidth, height / this.tables.clientHeight);
      document.documentElement.style.setProperty('--scale', String(scale));
    }

    // The page holds the File itself: its name is only the key the
    // controller asks for its bytes by, so every name is exact.
    KeepRom(file) {
      const path = wellFormed(file.name);
      this.roms.set(path, file);
      return {path, exact: true};
    }

    // What a drag carries, as the controller's items: the files (a file's
    // text or address rides along with it in some drags, and is no item of
    // its own), or, without a file, one thing that is none.
    DraggedItems(transfer, dropped) {
      const entries = [...transfer.items];
      const files = entries.filter((item) => item.kind === 'file');
      if (files.length === 0) {
        return {items: entries.length ? [{kind: 'noFile', path: ''}] : [], files: []};
      }
      const items = [];
      const kept = [];
      for (const item of files) {
        // Names and folders are known only once dropped.
        const file = dropped ? item.getAsFile() : null;
        const entry = dropped && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
        if (dropped && !file) {
          items.push({kind: 'noFile', path: ''});
        } else {
          const kind = entry && entry.isDirectory ? 'folder' : 'file';
          items.push({kind, path: file ? file.name : ''});
        }
        kept.push(file);
      }
      return {items, files: kept};
    }

    WatchDrops() {
      let depth = 0;
      const showHint = (shown) => this.design.classList.toggle('dragging', shown);
      const over = (event) => {
        event.preventDefault();  // a refused file must not open in the tab either
        const {items} = this.DraggedItems(event.dataTransfer, false);
        const taken = this.Forward(() => this.controller.DroppedRom(items));
        event.dataTransfer.dropEffect = taken ? 'copy' : 'none';
        showHint(Boolean(taken));
      };
      document.addEventListener('dragenter', (event) => {
        depth += 1;
        over(event);
      });
      document.addEventListener('dragover', over);
      document.addEventListener('dragleave', () => {
        depth = Math.max(0, depth - 1);
        if (depth === 0) showHint(false);
      });
      document.addEventListener('drop', (event) => {
        event.preventDefault();
        depth = 0;
        showHint(false);
        const {items, files} = this.DraggedItems(event.dataTransfer, true);
        this.Forward(() => {
          const rom = this.controller.DroppedRom(items);
          if (!rom) return;
          // The bytes the job will ask for under this name.
          this.roms.set(wellFormed(rom.path), files[0]);
          this.controller.DropRom(items);
        });
      });
    }

    // --- the view: what the controller asks of the page ------------------

    ShowPage(caption) {
      const page = this.pages.find((p) => p.caption === caption);
      if (!page) return;
      for (const p of this.pages) p.element.hidden = p !== page;
      this.shownCaption = caption;
      const first = page.stops.find((element) => !element.disabled);
      if (first) first.focus();
    }

    PageShown() {
      return this.shownCaption;
    }

    SetEnabled(control, enabled) {
      this.controls.get(control).disabled = !enabled;
    }

    ShowRomPath(path) {
      const edit = this.controls.get('Edit1');
      edit.value = path;
      edit.scrollLeft = edit.scrollWidth;  // the file's name, the path's end
    }

    ShowHotspot(shown) {
      this.controls.get('Shape1').classList.toggle('shown', shown);
    }

    // A page cannot close its tab: it says the window is gone instead, and
    // after a patch offers the file it made once more.
    Close() {
      this.ended = true;
      this.notebook.hidden = true;
      this.ShowHotspot(false);
      this.endedPanel.hidden = false;
      if (this.outputUrl) {
        this.endedText.textContent = this.texts.patchedPageNote;
        const again = make('a', '', this.endedPanel);
        again.href = this.outputUrl;
        again.download = this.outputName;
        again.textContent = this.texts.downloadAgain;
      } else {
        this.endedText.textContent = this.texts.closedPageNote;
      }
      this.endedText.focus();
      // As the window's close does, once the handler that closed it returns.
      setTimeout(() => {
        if (this.pending === 0 && this.controller.MayClose()) this.controller.FormClose();
      });
    }

    OpenBrowser(url) {
      const tab = window.open(url, '_blank');
      if (!tab) return false;
      try {
        tab.opener = null;
      } catch (ignored) {
        // A tab of another origin already has none to give up.
      }
      return true;
    }

    SetProgressMax(max) {
      const bar = this.controls.get('ProgressBar1');
      if (max > 0) {
        bar.max = max;
      } else {
        bar.removeAttribute('value');  // nothing to measure: busy
      }
    }

    SetProgressPosition(position) {
      this.controls.get('ProgressBar1').value = position;
      // The job holds the page's only thread: it waits here for a paint,
      // when one is due; a hidden page paints nothing.
      const now = performance.now();
      if (document.hidden || now - (this.lastPaint || 0) < 1000 / 60) return undefined;
      return this.Hold(new Promise((resolve) => {
        requestAnimationFrame(() => {
          // A message posted during a frame is handled after its paint.
          const channel = new MessageChannel();
          channel.port1.onmessage = () => {
            this.lastPaint = performance.now();
            resolve();
          };
          channel.port2.postMessage(null);
        });
      }));
    }

    ShowMessage(text) {
      const ok = [[this.texts.messageBoxButton, 'ok']];
      return this.OpenBox(null, text, ok, 0).then(() => undefined);
    }

    AskYesNo(text) {
      // No is the default: Enter, Escape and closing answer it.
      const yesNo = [[this.texts.yesButton, 'yes'], [this.texts.noButton, 'no']];
      return this.OpenBox(null, text, yesNo, 1);
    }

    ShowError(text) {
      const ok = [[this.texts.messageBoxButton, 'ok']];
      return this.OpenBox('alertdialog', text, ok, 0).then(() => undefined);
    }

    // The box with `text` and `buttons` ([caption, value]...), `focused`
    // the index of the one that has the focus; `role` the box's own when it
    // is more than a dialog.
    OpenBox(role, text, buttons, focused) {
      const {dialog, buttons: row} = this.box;
      if (role) {
        dialog.setAttribute('role', role);
      } else {
        dialog.removeAttribute('role');
      }
      this.box.text.textContent = text;
      row.replaceChildren();
      const made = buttons.map(([caption, value]) => {
        const button = make('button', '', row);
        button.type = 'button';
        button.textContent = caption;
        button.addEventListener('click', () => {
          dialog.close(value);
          this.SettleBox(value === 'yes');
        });
        return button;
      });
      return this.Hold(new Promise((resolve) => {
        this.boxSettle = resolve;
        dialog.showModal();
        made[focused].focus();
      }));
    }

    ChooseFile() {
      // Called while the click on Browse is handled: the browser opens its
      // chooser only for a user's own action. It cannot be opened at a path.
      return this.Hold(new Promise((resolve) => {
        this.chooser = resolve;
        this.fileInput.value = '';
        this.fileInput.click();
      }));
    }

    SettleChooser(rom) {
      const resolve = this.chooser;
      this.chooser = null;
      if (resolve) resolve(rom);
    }

    // The ROM's bytes, or null when the browser cannot read them (the file
    // was moved or changed since it was chosen).
    RomBytes(path) {
      const file = this.roms.get(path);
      if (!file) return null;
      return this.Hold(file.arrayBuffer().then((buffer) => new Uint8Array(buffer), () => null));
    }

    SaveOutput(fileName, bytes) {
      // `bytes` lies in the module's memory only for this call: the Blob
      // copies them.
      const blob = new Blob([bytes], {type: 'application/octet-stream'});
      if (this.outputUrl) URL.revokeObjectURL(this.outputUrl);
      this.outputUrl = URL.createObjectURL(blob);
      this.outputName = fileName;
      const link = make('a', '', document.body);
      link.hidden = true;
      link.href = this.outputUrl;
      link.download = fileName;
      link.click();
      link.remove();
    }
  }

  // A name as the module reads it back: a lone UTF-16 surrogate, which its
  // UTF-8 cannot carry, as U+FFFD.
  function wellFormed(text) {
    if (typeof text.toWellFormed === 'function') return text.toWellFormed();
    const lone = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
    return text.replace(lone, '\uFFFD');
  }

  const root = document.getElementById('app');
  OrbentPatcher().then((module) => {
    const view = new PageView(module.windowTables(), root);
    view.Attach(new module.PageController(view));
  }, (error) => {
    const failure = make('p', 'load-failure', root);
    failure.setAttribute('role', 'alert');
    failure.textContent = String(error && error.message ? error.message : error);
  });
})();
