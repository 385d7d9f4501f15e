import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { Toggle } from './Toggle';

describe('Toggle', () => {
  it('shows the given value as a switch and reports its opposite', () => {
    const onChange = vi.fn();
    const { rerender } = render(<Toggle enabled={false} onChange={onChange} label="Sound" />);
    const knob = screen.getByRole('switch', { name: 'Sound' });
    expect(knob.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(knob);
    expect(onChange).toHaveBeenLastCalledWith(true);

    rerender(<Toggle enabled onChange={onChange} label="Sound" />);
    expect(knob.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(knob);
    expect(onChange).toHaveBeenLastCalledWith(false);
  });

  it('keeps no value of its own: two presses without the caller storing give the same value twice', () => {
    const onChange = vi.fn();
    render(<Toggle enabled={false} onChange={onChange} />);
    const knob = screen.getByRole('switch');
    fireEvent.click(knob);
    fireEvent.click(knob);
    expect(onChange.mock.calls).toEqual([[true], [true]]);
    expect(knob.getAttribute('aria-checked')).toBe('false');
  });

  it.each([
    ['md', undefined, 'w-11', 'translate-x-5'],
    ['sm', 'sm', 'w-8', 'translate-x-4'],
  ] as const)('draws the %s size', (_name, size, track, moved) => {
    render(<Toggle enabled onChange={() => undefined} size={size} />);
    const knob = screen.getByRole('switch');
    expect(knob.className).toContain(track);
    expect(knob.firstElementChild?.className).toContain(moved);
  });
});
