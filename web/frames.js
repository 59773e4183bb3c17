// Work for the screen done at most once a frame, however often it is asked
// for in between.
'use strict';

function onceAFrame(work) {
  let pending = false;
  return () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      work();
    });
  };
}
